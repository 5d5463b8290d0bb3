/*
 * Translates between the imports' own answers and Qt's message box buttons, so that the import
 * code can ask without knowing Qt's boxes. A question passes through ask_in_boxes, which maps its
 * answers to buttons, shows the box and maps the pressed button back. DuplicateImport is a box
 * with a fixed text and uses the same way back.
 */
#include "ui/dialogs/import_boxes.h"

#include "ui/shell/message_boxes.h"
#include "ui/shell/userprompts.h"

#include <QLabel>

namespace {

constexpr int duplicate_label_width = 700;

QMessageBox::StandardButton button(ImportAnswer answer)
{
    switch (answer) {
    case ImportAnswer::Ja:
        return QMessageBox::Yes;
    case ImportAnswer::Nein:
        return QMessageBox::No;
    case ImportAnswer::Abbrechen:
        return QMessageBox::Cancel;
    case ImportAnswer::Ok:
        return QMessageBox::Ok;
    }
    // Reached only by a value outside the four enumerators; adding an answer needs a case here and
    // one in answer_of.
    return QMessageBox::NoButton;
}

ImportAnswer answer_of(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return ImportAnswer::Ja;
    case QMessageBox::No:
        return ImportAnswer::Nein;
    case QMessageBox::Ok:
        return ImportAnswer::Ok;
    // Takes in Cancel as well as NoButton and any other button, so an unexpected result stops the
    // import and does not confirm it.
    default:
        return ImportAnswer::Abbrechen;
    }
}

} // namespace

// The returned function keeps a reference to `boxes`, not a copy, so `boxes` must outlive it.
AskImportQuestion ask_in_boxes(const MessageBoxes &boxes)
{
    return [&boxes](const ImportQuestion &question) {
        QMessageBox::StandardButtons buttons;
        // The set starts empty and gains one flag per offered answer: Ja and Nein give Yes | No.
        for (const ImportAnswer a : question.answers)
            buttons |= button(a);
        const QMessageBox::Icon icon = question.warning ? QMessageBox::Warning : QMessageBox::Question;
        return answer_of(
            boxes.msg_box(icon, question.title, question.text, buttons, button(question.default_answer)));
    };
}

DuplicateImport::DuplicateImport(QWidget *parent) : QMessageBox(parent)
{
    setIcon(QMessageBox::Warning);
    setWindowTitle(tr("Wettbewerb bereits vorhanden"));
    setText(tr("In dieser Veranstaltung existiert bereits ein Wettbewerb mit dieser Renn-Nummer oder gleicher "
               "Kombination aus Name und Disziplin.\n\n"
               "Sollen die Daten des bereits vorhandenen Wettbewerbs gelöscht und durch diesen Import ersetzt "
               "werden?\n"
               " • Zum Löschen und Ersetzen drücke \"Ja\" bzw. \"Yes\"\n"
               " • Zum Aktualisieren, also Hinzufügen von neuen Teilnehmern drücke \"Nein\" bzw. \"No\".\n"
               " • Um den Import abzubrechen, drücke \"Abbrechen\" bzw. \"Cancel\".\n\n"
               "Hinweise:\n"
               " • Wenn diese Veranstaltung bereits mehr als einen Wettbewerb hat, bleiben beim Löschen und "
               "Ersetzen ggf. Teilnehmer erhalten, die aus einem vorherigen Import stammen. Um das zu verhindern, "
               "lösche die Teilnehmer manuell aus der Teilnehmerliste.\n"
               " • Inzwischen manuell eingetragene Nachmeldungen werden beim Löschen und Ersetzen ggf. auch "
               "gelöscht."));
    setTextFormat(Qt::AutoText);
    setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    setDefaultButton(QMessageBox::Cancel);
    // The label's name is internal to Qt's message box. Where no such label is found the box keeps
    // its own width, hence the test for null.
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(duplicate_label_width);
    setStyleSheet(QStringLiteral("font-size: 13pt"));
}

// The box lives on the stack for one question only; the button has to be read before it goes out
// of scope.
ImportAnswer DuplicateImport::ask(UserPrompts &prompts, QWidget *parent)
{
    DuplicateImport box(parent);
    prompts.run_message_box(box);
    QAbstractButton *clicked = box.clickedButton();
    // clickedButton() is null when no button ended the box, and standardButton() needs a real one.
    return clicked ? answer_of(box.standardButton(clicked)) : ImportAnswer::Abbrechen;
}
