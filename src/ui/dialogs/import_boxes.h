#pragma once
// The boxes through which the imports ask the user: their questions as the window's message
// boxes, and the question about a race the event has already.

#include "preparation/import_questions.h"

#include <QMessageBox>

class MessageBoxes;
class UserPrompts;

// Answers the imports' questions with the window's boxes; a box closed without a button counts
// as Abbrechen.
AskImportQuestion ask_in_boxes(const MessageBoxes &boxes);

// The race of a federation race file exists in the event: replace it (Ja), update it (Nein) or
// stop (Abbrechen, the default).
class DuplicateImport : public QMessageBox
{
    Q_OBJECT

public:
    explicit DuplicateImport(QWidget *parent = nullptr);

    // Shows the box through `prompts`; closed without a button counts as Abbrechen.
    static ImportAnswer ask(UserPrompts &prompts, QWidget *parent);
};
