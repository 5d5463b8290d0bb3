#pragma once
// Helpers of the ui_actions*.cpp files: each row connects one signal to one guarded controller
// call and fails loudly when the widget is missing.

#include "core/exceptions.h"
#include "mainwindow/guarded.h"
#include "mainwindow/mainwindow.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace ui_actions_detail {

template <typename Sender>
Sender *require(Sender *sender, const char *name)
{
    if (!sender)
        throw KovraLogicException(QStringLiteral("Element %1 fehlt in der Oberfläche").arg(QLatin1String(name)));
    return sender;
}

// Connects `signal` of `sender` to `slot`, which runs guarded and gets the signal's leading arguments.
template <typename Sender, typename Signal, typename Slot>
void wire(MainWindow &window, Sender *sender, const char *name, Signal signal, Slot slot)
{
    QObject::connect(require(sender, name), signal, &window, guarded(name, std::move(slot)));
}

// A key that works only while the focus is inside `parent` or one of its children.
template <typename Slot>
void shortcut(MainWindow &window, const char *key, QWidget *parent, const char *name, Slot slot)
{
    auto *sc = new QShortcut(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText),
                             require(parent, name));
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, &window, guarded(name, std::move(slot)));
}

} // namespace ui_actions_detail
