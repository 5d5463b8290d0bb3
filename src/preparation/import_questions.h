#pragma once
// The imports run without widgets; where they need the user's decision they hand a question to
// the caller, which shows it as a message box and returns the button pressed.

#include <QList>
#include <QString>

#include <functional>

enum class ImportAnswer { Ja, Nein, Abbrechen, Ok };

struct ImportQuestion
{
    // A warning (only Ok) instead of a question.
    bool warning = false;
    QString title;
    QString text;
    // The buttons in their order, and the one that is the default.
    QList<ImportAnswer> answers;
    ImportAnswer default_answer = ImportAnswer::Ja;
};

// Shows the question and returns the answer; a box closed without a button counts as Abbrechen.
using AskImportQuestion = std::function<ImportAnswer(const ImportQuestion &)>;
