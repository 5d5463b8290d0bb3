/*
 * Holds a closing window back for as long as its caller still names something to wait for. The
 * callback is asked once at the start and then on each tick of a timer inside a local event loop,
 * and its latest text feeds the log, the box and the result. An empty text ends the wait with
 * true; reaching the bound with text left ends it with false.
 */
#include "ui/closing_wait.h"

#include "core/helper.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

constexpr int look_every_ms = 10;
// A wait this short passes without a box.
constexpr int quiet_ms = 1000;

} // namespace

namespace ClosingWait {

bool wait(QWidget *parent, const std::function<QString(qint64)> &awaited, int bound_ms)
{
    QElapsedTimer waited;
    waited.start();
    QString text = awaited(0);
    if (text.isEmpty())
        return true;
    qInfo().noquote() << "Warten beim Beenden: " + text;
    std::unique_ptr<QProgressDialog> box;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        text = awaited(waited.elapsed());
        // The text is fetched before the time is checked, so work that ends on the last tick still
        // counts: with a bound of 5000, an empty text at 5003 ms gives true.
        if (text.isEmpty() || waited.elapsed() >= bound_ms) {
            loop.quit();
            return;
        }
        if (!box && waited.elapsed() >= quiet_ms) {
            box = std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent);
            box->setWindowTitle(::tr("Das Programm wird beendet"));
            box->setWindowModality(Qt::ApplicationModal);
            box->setMinimumDuration(0);
            box->setCancelButton(nullptr);
            box->show();
        } else if (box && box->labelText() != text) {
            box->setLabelText(text);
        }
    });
    look.start(look_every_ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!text.isEmpty()) {
        qCritical().noquote() << QStringLiteral("Nach %1 ms noch nicht beendet: ").arg(waited.elapsed()) + text;
        return false;
    }
    qInfo().noquote() << QStringLiteral("Beim Beenden %1 ms gewartet").arg(waited.elapsed());
    return true;
}

} // namespace ClosingWait
