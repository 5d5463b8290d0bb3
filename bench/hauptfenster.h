#pragma once
// What the benchmarks of the window share: the real main window on a database file of the
// benchmark, with the test seams (scripted prompts, no sound, timers that never start), and the
// longest pause of its event loop while it works.

#include "bench_window.h"
#include "core/config.h"
#include "mainwindow/mainwindow.h"
#include "support/pausemeter.h"
#include "support/testseams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

#include <functional>
#include <memory>

struct Hauptfenster
{
    KovraConfig config;
    std::unique_ptr<MainWindow> window;

    // The window takes over the file as its connection; `adjust` may change the configuration
    // first, `adjust_seams` the test seams.
    Hauptfenster(VelmorAppContext &context, const QString &db_path,
                 const std::function<void(KovraConfig &)> &adjust = {},
                 const std::function<void(WindowSeams &)> &adjust_seams = {})
    {
        const QFileInfo db(db_path);
        config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
        config.set(QStringLiteral("Kovra"), QStringLiteral("db_name"), db.fileName());
        if (adjust)
            adjust(config);
        WindowSeams seams = test_seams(std::make_shared<ScriptedPrompts>());
        if (adjust_seams)
            adjust_seams(seams);
        window = std::make_unique<MainWindow>(config, context, db.absolutePath(), DataFolders::user_data_path(),
                                              std::move(seams));
    }
    // Closed first, as the program closes it: that ends its connections before its parts go.
    ~Hauptfenster()
    {
        window->close();
        window.reset();
    }
    Hauptfenster(const Hauptfenster &) = delete;
    Hauptfenster &operator=(const Hauptfenster &) = delete;
    MainWindow *operator->() const { return window.get(); }
};

struct Pause
{
    // The longest hold of the event loop without the waits for a free processor, which a loaded
    // shared machine adds.
    qint64 eigene_ms = 0;
    // The most processor time between two ticks, without the waits for the disk as well.
    qint64 rechenzeit_ms = 0;
    PauseMeter::Pause laengste;
    // `done` held within the patience.
    bool fertig = false;
};

// From the start of `begin` until `done` holds (at most `patience_ms`) and three ticks more.
inline Pause laengste_pause(const std::function<void()> &begin, const std::function<bool()> &done,
                            int patience_ms = 60000, int tick_ms = 5)
{
    PauseMeter meter(tick_ms);
    begin();
    QElapsedTimer waited;
    waited.start();
    bool fertig = done();
    while (!fertig && waited.elapsed() < patience_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        fertig = done();
    }
    const qint64 settled = waited.elapsed();
    while (waited.elapsed() - settled < 3 * tick_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
    meter.stop();
    return {meter.longest_own_ms(), meter.longest_cpu_ms(), meter.longest(), fertig};
}

// "Ziel erreicht" or "Ziel verfehlt", and whether all went well so far.
class Ziele
{
public:
    const char *pruefen(bool erreicht)
    {
        m_alle = m_alle && erreicht;
        return erreicht ? "Ziel erreicht" : "Ziel verfehlt";
    }
    // A check of the work done; a failed one is printed.
    void arbeit(bool richtig, const QString &was)
    {
        if (!richtig) {
            std::fflush(stdout);
            std::fprintf(stderr, "Falsch: %s\n", qPrintable(was));
            m_alle = false;
        }
    }
    int exit_code() const { return m_alle ? 0 : 1; }

private:
    bool m_alle = true;
};
