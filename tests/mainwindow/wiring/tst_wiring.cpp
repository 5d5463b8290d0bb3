/*
 * Compares the main window's command rows with a written table, then fires them on the real
 * window. Controller slots announce themselves as log messages; the handler installed for the
 * whole run collects their names in g_entered, where the tests look for the method a row names.
 * Before each test init opens a window on faked services, with menus and dialogs answered by
 * hooks, and cleanup waits for the worker pools before it closes the window and then the fake
 * server. A timer notes and closes modal windows that got past those hooks, and cleanup fails the
 * test for them.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/wiring/actions.h"
#include "support/fakehttpserver.h"
#include "support/quistorwindowfixture.h"
#include "ui/form/mainwindow_form.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcut>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The controllers entered, as the slots name them in "kovra.slots".
QStringList g_entered;
// Set when initTestCase installs record_slots and put back by cleanupTestCase. Messages outside
// the slot category go on to it, so ordinary test output still appears.
QtMessageHandler g_previous_handler = nullptr;

// Keeps the slot messages to itself and stores their text unchanged. The tests compare that text
// with a row's method, so a slot has to log exactly its method name.
void record_slots(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "kovra.slots") == 0) {
        g_entered << message;
        return;
    }
    g_previous_handler(type, context, message);
}

// Read in both directions: expected_rows looks up a word to get the kind, describe looks up a kind
// to get the word. Each kind may therefore stand here once only, and a new kind needs its word
// here before the table can use it.
const QMap<QString, ActionKind> &kinds()
{
    static const QMap<QString, ActionKind> names{
        {"menu", ActionKind::MenuAction},
        {"button", ActionKind::Button},
        {"shortcut", ActionKind::Shortcut},
        {"context_menu", ActionKind::ContextMenu},
        {"context_action", ActionKind::ContextAction},
        {"activation", ActionKind::Activation},
        {"editing_finished", ActionKind::EditingFinished},
        {"link", ActionKind::Link},
        {"combo_box", ActionKind::ComboBox},
        {"tab_bar", ActionKind::TabBar},
        {"radio", ActionKind::Radio},
    };
    return names;
}

// One line of text per row, used both for comparing and in failure messages. All six values go
// into a single arg() call, so a percent sign inside a cell is not taken for a placeholder.
// Arguments A and B print as (A|B), none as ().
QString describe(const ActionRow &row)
{
    return QStringLiteral("%1 %2 %3 -> %4(%5) %6")
        .arg(kinds().key(row.kind), row.sender, row.signal, row.method, row.arguments.join(QLatin1Char('|')), row.key);
}

// Reads the table strictly: a file that cannot be opened or a malformed line ends the program, so
// a damaged table cannot pass as a shorter one.
QList<ActionRow> expected_rows()
{
    QFile file(QStringLiteral(KOVRA_WIRING_TABLE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", KOVRA_WIRING_TABLE);
    QList<ActionRow> rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // Unlike the split into lines, this one keeps empty parts. A row without arguments and key
        // still needs its tabs to reach six cells.
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() != 6 || !kinds().contains(cells[0]))
            qFatal("bad line in the wiring table: %s", qPrintable(line));
        // An empty cell means no arguments; splitting it would give a list holding one empty
        // string.
        rows.append({kinds().value(cells[0]), cells[1], cells[2], cells[3],
                     cells[4].isEmpty() ? QStringList() : cells[4].split(QLatin1Char('|')), cells[5]});
    }
    return rows;
}

// Rows of one sender and signal keep their order: that is the order of a view's menu.
QStringList sorted_descriptions(const QList<ActionRow> &rows)
{
    QList<ActionRow> sorted = rows;
    // The method is left out of the key on purpose of the stable sort: two entries of one view's
    // menu compare equal, keep their given order, and a swapped menu shows up as a difference.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ActionRow &a, const ActionRow &b) {
        return std::tie(a.sender, a.signal, a.key) < std::tie(b.sender, b.signal, b.key);
    });
    QStringList lines;
    for (const ActionRow &row : sorted)
        lines << describe(row);
    return lines;
}

// Reads whether a signal has receivers, which QObject tells only its subclasses.
struct SignalProbe : QObject
{
    // isSignalConnected is protected in QObject. Named through this subclass, it yields a pointer
    // to a QObject member that can be applied to any sender, so no SignalProbe object is needed.
    static bool connected(const QObject *sender, const QMetaMethod &signal)
    {
        return (sender->*(&SignalProbe::isSignalConnected))(signal);
    }
};

// Finds a signal by its bare name, without parameters. The search starts at index 0 and so
// includes inherited signals; with overloads the first one wins. An unknown name gives an invalid
// method.
QMetaMethod signal_of(const QObject *sender, const QString &name)
{
    const QMetaObject *meta = sender->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && QString::fromLatin1(method.name()) == name)
            return method;
    }
    return {};
}

// The rows that end the program, and the key that raises an error on purpose.
bool only_connected(const ActionRow &row)
{
    // Compared by method, so each row leading to one of these is left out of the firing, whatever
    // its sender. Their connection is still checked.
    static const QStringList methods{"close", "database_rebuild", "database_restore", "database_generate_testdata",
                                     "trigger_error"};
    return methods.contains(row.method);
}

} // namespace

// The table of user commands on the real main window: every row as written down in wiring.tsv,
// connected, and reaching its controller when fired.
class TestWiring : public QObject
{
    Q_OBJECT

private:
    // Owns the window and the settings it runs on. window() and f() may be used only between init
    // and cleanup.
    QuistorWindowFixture m_fixture;
    // Has to outlive the window's workers, which may still be waiting for an answer from it.
    std::unique_ptr<FakeHttpServer> m_services;
    // Titles of the dialogs the window asked for, in order; the hook set in init fills it.
    QStringList m_dialogs;
    // Rows that opened a modal window past the hooks. Filled by the timer and judged in cleanup.
    QStringList m_blocked;
    QTimer m_modal_watch;
    // The row being fired, while it is.
    QString m_firing;
    // A QPointer, so a window destroyed between two ticks reads as null and is not mistaken for a
    // new one at the same address.
    QPointer<QWidget> m_seen_modal;

    MainWindow &window() const { return *m_fixture.window; }
    Ui_MainWindow &f() const { return m_fixture.form(); }

    // The object a row connects: the action, the key's shortcut or the widget.
    QObject *sender_of(const ActionRow &row) const
    {
        QObject *named = window().findChild<QObject *>(row.sender);
        if (!named)
            return nullptr;
        if (row.kind == ActionKind::Shortcut) {
            // The table writes keys in Qt's portable form, which does not change with platform or
            // language. The named object is the shortcut's direct parent.
            const QKeySequence key(row.key, QKeySequence::PortableText);
            for (QShortcut *shortcut : named->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
                if (shortcut->key() == key)
                    return shortcut;
            return nullptr;
        }
        if (row.kind == ActionKind::ContextAction) {
            // A context row names the view, not the action; the entry is told apart by its text,
            // which is the row's first argument.
            for (QAction *action : qobject_cast<QWidget *>(named)->actions())
                if (action->text() == row.arguments.value(0))
                    return action;
            return nullptr;
        }
        return named;
    }

    // Sets off a row the way its kind demands, by using the widget or by emitting the signal
    // itself. Expects sender_of to find an object of the type that fits the kind.
    void fire(const ActionRow &row)
    {
        m_firing = describe(row);
        // Cleared on leaving, so the timer counts a modal window only while a row is being fired.
        const auto done = qScopeGuard([this] { m_firing.clear(); });
        QObject *sender = sender_of(row);
        switch (row.kind) {
        case ActionKind::MenuAction:
        case ActionKind::ContextAction:
            qobject_cast<QAction *>(sender)->trigger();
            break;
        case ActionKind::Button: {
            // Buttons the window disables outside debug mode are wired all the same.
            auto *button = qobject_cast<QAbstractButton *>(sender);
            button->setEnabled(true);
            // click() does nothing on a disabled button, hence the line before.
            button->click();
            break;
        }
        case ActionKind::Shortcut:
            // Emitting needs neither a shown window nor focus. Whether the real key gets through
            // is tested separately with press.
            emit qobject_cast<QShortcut *>(sender)->activated();
            break;
        case ActionKind::ContextMenu:
            emit qobject_cast<QWidget *>(sender)->customContextMenuRequested(QPoint(2, 2));
            break;
        case ActionKind::Activation: {
            auto *view = qobject_cast<QTableView *>(sender);
            // Without a model the signal carries an invalid index; the slot has to be entered all
            // the same.
            emit view->activated(view->model() ? view->model()->index(0, 0) : QModelIndex());
            break;
        }
        case ActionKind::EditingFinished:
            // Line edits and spin boxes both have this signal but share no class that declares it.
            if (auto *line = qobject_cast<QLineEdit *>(sender))
                emit line->editingFinished();
            else
                emit qobject_cast<QAbstractSpinBox *>(sender)->editingFinished();
            break;
        case ActionKind::Link:
            emit qobject_cast<QLabel *>(sender)->linkActivated(QStringLiteral("/wkv/startliste"));
            break;
        case ActionKind::ComboBox: {
            auto *box = qobject_cast<QComboBox *>(sender);
            // Choosing the index already current would emit nothing, so the signal is emitted by
            // hand and the choice stays as it is.
            emit box->currentIndexChanged(box->currentIndex());
            break;
        }
        case ActionKind::TabBar: {
            auto *tabs = qobject_cast<QTabWidget *>(sender);
            // A click is reported for the last tab without moving there. Otherwise the next tab is
            // chosen, going round at the end: with three tabs, index 2 goes to (2 + 1) % 3 = 0. It
            // takes two tabs for a change to happen.
            if (row.signal == QLatin1String("tabBarClicked"))
                emit tabs->tabBarClicked(tabs->count() - 1);
            else
                tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
            break;
        }
        case ActionKind::Radio:
            if (auto *group = qobject_cast<QButtonGroup *>(sender))
                group->buttons().constLast()->click();
            else
                qobject_cast<QAbstractButton *>(sender)->toggle();
            break;
        }
    }

    // Presses `key` on the widget with the keyboard focus on it.
    static void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        target->setFocus();
        // Holds only in an active window, so call show_window first. A failed check returns from
        // this helper alone: the key is not sent, but the calling test runs on, marked as failed.
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, key, modifiers);
    }

    void show_window()
    {
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }

    static QList<QTableView *> views_with_add_action(const QList<ActionRow> &rows, QWidget &root)
    {
        QList<QTableView *> views;
        for (const ActionRow &row : rows)
            if (row.kind == ActionKind::ContextAction && row.method == QLatin1String("database_add_record"))
                views << root.findChild<QTableView *>(row.sender);
        return views;
    }

private slots:
    void initTestCase()
    {
        g_previous_handler = qInstallMessageHandler(record_slots);
        QLoggingCategory::setFilterRules(QStringLiteral("kovra.slots.debug=true"));
        // A dialog or menu run modally and not through the window's seams would stop the test: one
        // seen on two ticks while a row fires is noted and closed.
        connect(&m_modal_watch, &QTimer::timeout, this, [this] {
            // The timer also fires inside the nested event loop of a modal window, which is how
            // this runs while fire is held up. Popups are asked for first, since a menu is not a
            // modal widget.
            QWidget *modal = QApplication::activePopupWidget();
            if (!modal)
                modal = QApplication::activeModalWidget();
            // The first tick that sees a window only remembers it; the next, 100 ms later, reports
            // it if it is still the same one. A window that closes by itself in between is not
            // counted.
            if (m_firing.isEmpty() || !modal || modal != m_seen_modal) {
                m_seen_modal = m_firing.isEmpty() ? nullptr : modal;
                return;
            }
            m_blocked << m_firing + QStringLiteral(": ") + QString::fromLatin1(modal->metaObject()->className())
                             + QLatin1Char(' ') + modal->windowTitle();
            // Closing ends the nested loop, so fire returns and the remaining rows get their turn.
            modal->close();
        });
        m_modal_watch.start(100);
    }

    void cleanupTestCase()
    {
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(g_previous_handler);
    }

    void init()
    {
        // Every service but the device answers "not found" from loopback.
        m_services = std::make_unique<FakeHttpServer>(
            [](const FakeHttpRequest &) { return FakeHttpResponse::text("nicht gefunden", 404); });
        m_fixture.open("wiring.sqlite", [this, services = m_services->baseUrl()](WindowSeams &seams) {
            KovraConfig &config = m_fixture.config;
            config.read_local(DataFolders::data_path() + QStringLiteral("/kovra.ini.local"));
            // Set after the local settings are read, so the fake server's address is what stands
            // last for these hosts.
            for (const auto &[section, key] : {std::pair{"VelmorLivetiming", "host"}, {"VelmorDownload", "host"},
                                               {"MeldesystemRKM", "host"}, {"Punktelisten", "dsv_host"},
                                               {"Punktelisten", "pistenbuch_host"}})
                config.set(section, key, services);
            seams.startwerk_host = services;
            // No entry chosen, as if the user had closed the menu. Rows that open a context menu
            // return at once.
            seams.run_menu = [](QMenu &, const QPoint &) -> QAction * { return nullptr; };
        });
        m_dialogs.clear();
        // Records the title and cancels, so firing a row leaves no dialog waiting for input.
        m_fixture.dialogs = [this](QDialog &dialog) {
            m_dialogs << dialog.windowTitle();
            return int(QDialog::Rejected);
        };
        m_blocked.clear();
        // Emptied after the window is open: slots entered while it was being set up do not count
        // for the test.
        g_entered.clear();
    }

    void cleanup()
    {
        // Workers still talking to the fakes finish before the window goes.
        for (QThreadPool *pool : {&window().threadpool(), &window().threadpool_quistor()})
            QTRY_VERIFY_WITH_TIMEOUT(pool->activeThreadCount() == 0, 30000);
        // The window goes before the server its workers talked to.
        m_fixture.close();
        m_services.reset();
        // Checked last, because a failed check returns at once and would skip the closing above.
        QVERIFY2(m_blocked.isEmpty(), qPrintable(m_blocked.join(QLatin1String(", "))));
    }

    void the_rows_are_those_of_the_table()
    {
        // Missing, extra, doubled and changed rows all show up as a difference in these lists.
        QCOMPARE(sorted_descriptions(window().action_rows()), sorted_descriptions(expected_rows()));
    }

    void every_row_is_connected_even_where_hidden()
    {
        // First makes sure that the hidden menu and buttons really are hidden, so the loop covers
        // commands a user cannot see.
        QVERIFY(!window().menuBar()->actions().contains(f().menuDatenbank->menuAction()));
        QVERIFY(f().buttonImportVeranstaltungen->isHidden());
        QVERIFY(f().pushButtonImportTeilnehmerRkm->isHidden());
        QVERIFY(f().pushButtonQuistorWlanPassword->isHidden());
        for (const ActionRow &row : window().action_rows()) {
            const QObject *sender = sender_of(row);
            QVERIFY2(sender, qPrintable(describe(row)));
            QVERIFY2(SignalProbe::connected(sender, signal_of(sender, row.signal)), qPrintable(describe(row)));
            // The action is listed on the view but belongs to the window.
            if (row.kind == ActionKind::ContextAction)
                QCOMPARE(sender->parent(), &window());
        }
    }

    void every_row_reaches_its_controller()
    {
        // The models of the tables page, so its actions find their rows.
        f().actionDatenbank_anzeigen->trigger();
        for (const ActionRow &row : window().action_rows()) {
            if (only_connected(row))
                continue;
            // Emptied before each row; otherwise a method entered by an earlier row would vouch
            // for this one.
            g_entered.clear();
            fire(row);
            // Looks for the method among those entered, since a row may pass through further slots
            // on its way. All rows fire in one window, each in the state the last one left.
            QVERIFY2(g_entered.contains(row.method),
                     qPrintable(describe(row) + QStringLiteral(", entered: ") + g_entered.join(QLatin1String(", "))));
        }
    }

    void each_add_action_opens_the_dialog_for_its_own_table()
    {
        f().actionDatenbank_anzeigen->trigger();
        QTabWidget *tabs = f().tabWidgetDatenbank;
        const QList<QTableView *> views = views_with_add_action(window().action_rows(), window());
        QCOMPARE(views.size(), 9);
        for (QTableView *view : views) {
            // Brings the tab that holds the view to the front before its action is used.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(view))
                    tabs->setCurrentIndex(i);
            auto *model = qobject_cast<QSqlTableModel *>(view->model());
            QVERIFY2(model, qPrintable(view->objectName()));
            m_dialogs.clear();
            const QList<QAction *> actions = view->actions();
            const auto add = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
                return action->text() == QStringLiteral("Hinzufügen...");
            });
            QVERIFY(add != actions.cend());
            (*add)->trigger();
            // Exactly one dialog, named after the view's own table: for a model on wettkaempfer
            // the title must be "Neue Zeile in wettkaempfer". The hook cancels it, so no row is
            // added.
            QCOMPARE(m_dialogs, QStringList{QStringLiteral("Neue Zeile in ") + model->tableName()});
        }

        // The events page's button adds to its own table under its own title.
        f().actionVeranstaltungen->trigger();
        m_dialogs.clear();
        f().pushButtonWkvVeranstaltungAnlegen->click();
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("Veranstaltung hinzufügen")});
    }

    void space_stops_a_runner_only_on_the_timing_tab()
    {
        show_window();
        m_fixture.quistor().quistor_system_show();
        f().tabWidgetQuistor->setCurrentWidget(f().tabQuistorZeitnahme);
        press(f().tableViewQuistorStartliste, Qt::Key_Space);
        // Once, not merely at least once: a key handled twice would count 2.
        QCOMPARE(g_entered.count("quistor_timing_manual_stop"), 1);

        g_entered.clear();
        f().actionUrkunden->trigger();
        QLineEdit *line = f().lineEditUrkundenVeranstalter;
        line->setText(QStringLiteral("SC"));
        press(line, Qt::Key_Space);
        // The space has to reach the field as text, after the two letters set before.
        QCOMPARE(line->text(), QStringLiteral("SC "));
        QVERIFY(!g_entered.contains("quistor_timing_manual_stop"));
    }

    void plus_and_minus_work_only_in_the_age_group_table()
    {
        show_window();
        f().actionTeilnehmer->trigger();
        f().tabWidgetWkvTeilnehmer->setCurrentWidget(f().tabWkvStarterAltersklassen);
        // Emptied after the page and tab are set up, so that the lists below hold only what the
        // keys entered.
        g_entered.clear();
        press(f().tableViewWkvAkAlleTeilnehmer, Qt::Key_Plus);
        press(f().tableViewWkvAkAlleTeilnehmer, Qt::Key_Minus);
        QCOMPARE(g_entered, QStringList());
        press(f().tableViewWkvAkAltersklassen, Qt::Key_Plus);
        press(f().tableViewWkvAkAltersklassen, Qt::Key_Minus);
        QCOMPARE(g_entered, (QStringList{"wkv_altersklassen_activate", "wkv_altersklassen_deactivate"}));
    }

    void the_theme_entries_set_their_theme_and_the_key_cycles_it_from_any_page()
    {
        const QList<std::pair<QAction *, QString>> entries{{f().actionDunkel_normaler_Kontrast, "1"},
                                                           {f().actionDunkel_extremer_Kontrast, "2"},
                                                           {f().actionHell_normaler_Kontrast, "3"},
                                                           {f().actionHell_extremer_Kontrast, "4"}};
        for (const auto &[entry, theme] : entries) {
            entry->trigger();
            QCOMPARE(m_fixture.config.get("Kovra", "theme"), theme);
        }

        show_window();
        QStackedWidget *pages = f().stackedWidget;
        // Starts from the theme the last entry set. Each round then compares with the round
        // before, so a page that swallows the key is named in the failure.
        QString theme = m_fixture.config.get("Kovra", "theme");
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            press(pages->currentWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
            const QString next = m_fixture.config.get("Kovra", "theme");
            QVERIFY2(next != theme, qPrintable(QStringLiteral("page %1 kept theme %2").arg(page).arg(theme)));
            theme = next;
        }
    }
};

// The class is declared in this source file, so its moc output has to be included below it.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestWiring)
#include "tst_wiring.moc"
