#pragma once
// The printable preview of the result list beside the table. A refresh reads and renders it on a
// worker; the GUI thread installs it in small steps (Vorschauaufbau). A newer refresh supersedes
// a running one, and a refresh of what the preview shows already reads nothing again.

#include "mainwindow/ergebnisse/auswahl.h"
#include "ui/vorschauaufbau.h"

#include <QObject>
#include <QString>

class QTextEdit;

class ResultsPreview : public QObject
{
    Q_OBJECT

public:
    ResultsPreview(QObject *parent, QTextEdit *edit, const Vorschauaufbau::Umgebung &umgebung);

    // Builds the preview of the choice unless it shows it already.
    void vorschau_update(const ResultsChoice &auswahl);
    // The builder: emptied when the page is left, awaited by printing.
    Vorschauaufbau &aufbau() const { return *m_aufbau; }

private:
    static const QString vorschau_stylesheet;

    Vorschauaufbau *m_aufbau;
};
