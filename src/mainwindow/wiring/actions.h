#pragma once
// The program's table of user commands: every menu action, button, shortcut, context menu,
// activation, line edit, link, combo box, tab bar and radio button of the form reaches its
// controller through one table per feature group (wiring/actions_<group>.cpp). Each row is
// recorded with its kind, the sender, its signal, the controller method, the fixed arguments and
// the key, so the rows can be listed and compared. A row's slot runs through user_action under
// the method's name: a failure becomes the error box.
// A missing widget throws KovraLogicException; the main window shows it and goes on with the
// rows wired so far.

#include "core/exceptions.h"
#include "ui/shell/guarded.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

class AdminController;
class LivetimingHandler;
class ErgebnisseController;
class MainWindow;
class MessageBoxes;
class QuistorController;
class TableServices;
class UrkundenController;
class WkvController;

enum class ActionKind {
    MenuAction,
    Button,
    Shortcut,
    // A table view that builds its own menu at the pointer.
    ContextMenu,
    // An entry of a table view's menu of actions.
    ContextAction,
    Activation,
    EditingFinished,
    Link,
    ComboBox,
    TabBar,
    Radio,
};

struct ActionRow
{
    ActionKind kind;
    // Object name of the sender; for a key the widget inside which it works.
    QString sender;
    // The sender's signal the row is connected to ("clicked", "triggered", ...).
    QString signal;
    // The controller method the slot runs under.
    QString method;
    // The fixed arguments the method is called with, as text; a context action's text first.
    QStringList arguments;
    // The key of a shortcut; empty otherwise.
    QString key;
};

// The controller method a row reaches and the fixed arguments it passes, as text.
struct ActionTarget
{
    ActionTarget(const char *method, QStringList arguments = {}) : method(method), arguments(std::move(arguments)) {}

    const char *method;
    QStringList arguments;
};

class ActionTable
{
public:
    // The widgets are looked up by object name among the descendants of `root`; the slots run
    // with `root` as their context, so they go when the window goes. `root` is also the parent
    // of the context actions.
    ActionTable(QObject &root, const MessageBoxes &boxes);

    // The widget `name` of the form; throws KovraLogicException when there is none.
    template <typename T>
    T *widget(const QString &name) const
    {
        T *found = m_root.findChild<T *>(name);
        if (!found)
            throw KovraLogicException(QStringLiteral("Element %1 fehlt in der Oberfläche").arg(name));
        return found;
    }

    // Connects `signal` of the widget `name` to `slot`, which gets the signal's leading arguments.
    template <typename Sender, typename Signal, typename Slot>
    void connect(ActionKind kind, const QString &name, Signal signal, const ActionTarget &target, Slot slot)
    {
        QObject::connect(widget<Sender>(name), signal, &m_root, user_action(m_boxes, target.method, std::move(slot)));
        record(kind, name, QMetaMethod::fromSignal(signal), target);
    }

    template <typename Slot>
    void menu_action(const QString &name, const ActionTarget &target, Slot slot)
    {
        connect<QAction>(ActionKind::MenuAction, name, &QAction::triggered, target, std::move(slot));
    }

    template <typename Slot>
    void button(const QString &name, const ActionTarget &target, Slot slot)
    {
        connect<QAbstractButton>(ActionKind::Button, name, &QAbstractButton::clicked, target, std::move(slot));
    }

    template <typename Slot>
    void link(const QString &name, const ActionTarget &target, Slot slot)
    {
        connect<QLabel>(ActionKind::Link, name, &QLabel::linkActivated, target, std::move(slot));
    }

    // A key that works only while the focus is inside the widget `parent` or one of its children.
    template <typename Slot>
    void shortcut(const char *key, const QString &parent, const ActionTarget &target, Slot slot)
    {
        add_shortcut(key, parent, target, user_action(m_boxes, target.method, std::move(slot)));
    }

    // The developer key whose error must reach the crash report: its slot runs through guarded.
    template <typename Slot>
    void reporting_shortcut(const char *key, const QString &parent, const ActionTarget &target, Slot slot)
    {
        add_shortcut(key, parent, target, guarded(target.method, std::move(slot)));
    }

    // An entry of the view's menu of actions, in the order added.
    template <typename Slot>
    void context_action(const QString &view, const QString &text, const ActionTarget &target, Slot slot)
    {
        auto *action = new QAction(text, &m_root);
        widget<QWidget>(view)->addAction(action);
        QObject::connect(action, &QAction::triggered, &m_root, user_action(m_boxes, target.method, std::move(slot)));
        record(ActionKind::ContextAction, view, QMetaMethod::fromSignal(&QAction::triggered),
               {target.method, QStringList{text} + target.arguments});
    }

    const QList<ActionRow> &rows() const { return m_rows; }

private:
    template <typename Wrapped>
    void add_shortcut(const char *key, const QString &parent, const ActionTarget &target, Wrapped slot)
    {
        auto *sc = new QShortcut(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText),
                                 widget<QWidget>(parent));
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(sc, &QShortcut::activated, &m_root, std::move(slot));
        record(ActionKind::Shortcut, parent, QMetaMethod::fromSignal(&QShortcut::activated), target,
               QString::fromLatin1(key));
    }

    void record(ActionKind kind, const QString &sender, const QMetaMethod &signal, const ActionTarget &target,
                const QString &key = {});

    QObject &m_root;
    const MessageBoxes &m_boxes;
    QList<ActionRow> m_rows;
};

// The tables of the groups, in wiring order: the frame's own rows, then one per feature group.
void assign_frame_actions(ActionTable &table, MainWindow &window);
void assign_admin_actions(ActionTable &table, AdminController &admin, const TableServices &tables);
void assign_livetiming_actions(ActionTable &table, LivetimingHandler &livetiming, WkvController &wkv);
void assign_quistor_actions(ActionTable &table, QuistorController &quistor);
void assign_quistor_corrections_and_system_actions(ActionTable &table, QuistorController &quistor);
void assign_wkv_actions(ActionTable &table, WkvController &wkv);
void assign_ergebnisse_actions(ActionTable &table, ErgebnisseController &ergebnisse);
void assign_urkunden_actions(ActionTable &table, UrkundenController &urkunden);

class UiActions
{
public:
    // Wires every group into `table`; an exception stops the remaining rows.
    static void assign_actions(MainWindow &main_window, ActionTable &table);
};
