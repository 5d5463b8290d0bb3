#pragma once
// The seams of a main window under test: scripted prompts, no sound, a screen 1920 px wide,
// timers that never start, a fixed clock (3 February 2026, 14:05:06), a desktop that takes
// every link and external commands that are never found. A test replaces the fields it wants
// to watch.

#include "support/scriptedprompts.h"
#include "ui/shell/windowseams.h"

#include <QDialog>

#include <memory>

class SilentSound : public SoundPlayer
{
public:
    void preload(const QString &) override {}
    void play(const QString &) override {}
};

// Answers every command with `result` (by default: not found), asynchronously as a real one.
class ScriptedCommands : public CommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments, int timeout_ms,
                      const std::function<bool()> &cancelled, qint64 max_output_bytes) override;
    void start(const QString &program, const QStringList &arguments, int timeout_ms, QObject *context,
               std::function<void(const CommandResult &)> done) override;

    CommandResult result;
    // The programs started, in order.
    QStringList programs;
};

WindowSeams test_seams(std::shared_ptr<ScriptedPrompts> prompts);

// A run_dialog answer that accepts a print dialog, printing into the PDF file `pdf`; any other
// dialog is rejected. `proposed`, when given, gets the file name the program proposed.
std::function<int(QDialog &)> print_to_pdf(const QString &pdf, QString *proposed = nullptr);
