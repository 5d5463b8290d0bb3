#pragma once
// What the benchmarks of the window share: the real main window on a database file of the
// benchmark, with the test seams (scripted prompts, no sound, timers that never start), and the
// longest pause of its event loop while it works.

#include "bench_window.h"
#include "core/config.h"
#include "mainwindow/mainwindow.h"
#include "support/pausemeter.h"
#include "support/teilnehmerfixtures.h"
#include "support/testseams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include <functional>
#include <memory>

struct Hauptfenster
{
    KovraConfig config;
    // Answers the window's boxes and file dialogs; a benchmark scripts them here.
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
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
        WindowSeams seams = test_seams(prompts);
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

// Until `done` holds (at most `patience_ms`) and `settle_ms` more (three ticks when not given),
// while `meter` measures.
inline Pause messen_bis(PauseMeter &meter, const std::function<bool()> &done, int patience_ms = 60000,
                        int tick_ms = 5, int settle_ms = -1)
{
    QElapsedTimer waited;
    waited.start();
    bool fertig = done();
    while (!fertig && waited.elapsed() < patience_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        fertig = done();
    }
    const qint64 settled = waited.elapsed();
    while (waited.elapsed() - settled < (settle_ms < 0 ? 3 * tick_ms : settle_ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
    meter.stop();
    return {meter.longest_own_ms(), meter.longest_cpu_ms(), meter.longest(), fertig};
}

// From the start of `begin` until `done` holds (at most `patience_ms`) and `settle_ms` more.
inline Pause laengste_pause(const std::function<void()> &begin, const std::function<bool()> &done,
                            int patience_ms = 60000, int tick_ms = 5, int settle_ms = -1)
{
    PauseMeter meter(tick_ms);
    begin();
    return messen_bis(meter, done, patience_ms, tick_ms, settle_ms);
}

// The longest pause while the window has nothing to do for `ms`: what the machine alone adds.
inline Pause leerlauf(int ms = 500)
{
    QElapsedTimer idle;
    idle.start();
    return laengste_pause([] {}, [&idle, ms] { return idle.elapsed() >= ms; });
}

// A step of the window counts until its last turn: the work its turns leave to a later one (a
// table fitting its columns once shown, a repaint) belongs to it, not to the next step.
inline Pause schritt(const std::function<void()> &begin, const std::function<bool()> &done, int patience_ms = 60000)
{
    return laengste_pause(begin, done, patience_ms, 5, 150);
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

// The longest pauses of the window's steps over several runs: the median of each step counts, so
// that one run disturbed by the shared machine does not decide. Beside them the same runs' idle
// window as the reference.
class Pausen
{
public:
    void add(const QString &schritt, const Pause &pause)
    {
        auto it = std::find_if(m_schritte.begin(), m_schritte.end(),
                               [&schritt](const Schritt &s) { return s.name == schritt; });
        if (it == m_schritte.end())
            it = m_schritte.insert(m_schritte.end(), Schritt{schritt, {}, {}, {}, {}, true});
        it->eigene.append(double(pause.eigene_ms));
        it->rechenzeit.append(double(pause.rechenzeit_ms));
        it->wand.append(double(pause.laengste.wall_ms));
        it->warten.append(double(pause.laengste.runqueue_ms));
        it->fertig = it->fertig && pause.fertig;
    }
    void vergleich(const Pause &pause) { m_leerlauf.append(double(pause.eigene_ms)); }

    // One line per step: the median and the longest of its runs, with the medians of the wall clock,
    // of the wait for a processor and of the most processor time between two ticks (a pause much
    // longer than that waited on a lock or the disk). A step that did not finish misses its target.
    void drucken(Ziele &ziele, double ziel_median_ms) const
    {
        std::printf("  Vergleich: die Oberfläche ohne Arbeit, Median %.0f ms aus %lld Läufen\n",
                    m_leerlauf.isEmpty() ? 0.0 : median(m_leerlauf), qlonglong(m_leerlauf.size()));
        for (const Schritt &s : m_schritte) {
            const double mitte = median(s.eigene);
            std::printf("  %s: Median %.0f ms, längster Lauf %.0f ms (Wanduhr Median %.0f ms, davon %.0f ms Warten auf "
                        "einen freien Prozessor, Rechenzeit %.0f ms) (Ziel: Median höchstens %.0f ms) - %s\n",
                        qPrintable(s.name), mitte, *std::max_element(s.eigene.cbegin(), s.eigene.cend()),
                        median(s.wand), median(s.warten), median(s.rechenzeit), ziel_median_ms,
                        ziele.pruefen(s.fertig && mitte <= ziel_median_ms));
            if (!s.fertig)
                ziele.arbeit(false, s.name + QStringLiteral(": nicht fertig geworden"));
        }
    }

private:
    struct Schritt
    {
        QString name;
        QList<double> eigene;
        QList<double> wand;
        QList<double> warten;
        QList<double> rechenzeit;
        bool fertig;
    };
    QList<Schritt> m_schritte;
    QList<double> m_leerlauf;
};

// Runs `lauf` `laeufe` times, each on a fresh copy of the season's database `saison` made in
// `ordner`, with an import file of `import_zeilen` generated competitors beside it.
inline void auf_frischen_kopien(const QString &saison, const QString &ordner, int laeufe, int import_zeilen,
                                Ziele &ziele, const std::function<void(const QString &kopie, const QString &import)> &lauf)
{
    const QString import = ordner + QStringLiteral("/teilnehmer.csv");
    QFile datei(import);
    if (!datei.open(QIODevice::WriteOnly) || !datei.write(TeilnehmerFixtures::generated_csv(import_zeilen))) {
        ziele.arbeit(false, QStringLiteral("die Importdatei konnte nicht geschrieben werden"));
        return;
    }
    datei.close();
    for (int n = 0; n < laeufe; ++n) {
        const QString kopie = ordner + QStringLiteral("/lauf.sqlite");
        ziele.arbeit(QFile::copy(saison, kopie), QStringLiteral("die Saisondatenbank ließ sich nicht kopieren"));
        lauf(kopie, import);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(kopie + suffix);
    }
}
