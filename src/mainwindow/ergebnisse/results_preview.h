#pragma once
// The printable preview of the result list beside the table. A refresh reads and renders it on a
// worker; the GUI thread installs it in small steps (PreviewBuilder). A newer refresh supersedes
// a running one, and a refresh of what the preview shows already reads nothing again. While it
// shows a list, the preview follows the times stored meanwhile (a finish) within a few seconds.

#include "mainwindow/ergebnisse/results_choice.h"
#include "ui/preview_builder.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QTextEdit;

class ResultsPreview : public QObject
{
    Q_OBJECT

public:
    // `start_timer` starts the timer that makes the preview follow the data.
    ResultsPreview(QObject *parent, QTextEdit *edit, const PreviewBuilder::Environment &umgebung,
                   const std::function<void(QTimer &, int)> &start_timer);

    // Builds the preview of the choice unless it shows it already.
    void vorschau_update(const ResultsChoice &auswahl);
    // Builds the list the preview shows anew when the data changed since it was built: what a
    // print of it is to hold. A preview that was emptied stays empty.
    void follow_data();
    // The builder: emptied when the page is left, awaited by printing.
    PreviewBuilder &builder() const { return *m_builder; }

    // The default style sheet of the list, in the preview and on paper.
    static const QString vorschau_stylesheet;

private:
    PreviewBuilder *m_builder;
    // The choice of the preview shown or under way.
    ResultsChoice m_auswahl;
    // Looks for new data while the preview is whole.
    QTimer m_follow;
};
