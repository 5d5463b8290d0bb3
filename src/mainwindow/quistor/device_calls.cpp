/*
 * Runs calls on the HTTP client in pool workers and hands their outcome back to this object's
 * thread. A call is wrapped in a Worker, both outcome signals are connected, and only then is the
 * worker queued. Device commands take the same path with a fixed result slot that turns the answer
 * into a message box. The closing callback is asked before queuing and again at delivery, since
 * closing may begin while a call is under way.
 */
#include "mainwindow/quistor/device_calls.h"

#include "core/config.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "core/q_worker.h"
#include "timing/quistor.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QThreadPool>

DeviceCalls::DeviceCalls(QObject *parent, const KovraConfig &config, const std::function<QDateTime()> &clock,
                         QThreadPool &pool, const MessageBoxes &boxes, std::function<bool()> closing)
    : QObject(parent),
      m_config(config),
      m_pool(pool),
      m_boxes(boxes),
      m_closing(std::move(closing)),
      m_client(std::make_shared<QuistorWebservices>(config, clock))
{
}

void DeviceCalls::start_device_call(const char *name, DeviceCall call, ResultSlot on_result,
                                    std::function<void(const QString &)> on_error, const QVariantMap &result_args)
{
    if (m_closing())
        return;
    // The job captures its own shared pointer to the client and not this object, so it can still
    // finish after this object is gone.
    auto *worker = new Worker(QString::fromLatin1(name), [client = m_client, call = std::move(call)] {
        return QVariant(call(*client));
    }, result_args);
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded(name, [this, on_result = std::move(on_result)](const QVariant &result,
                                                                                const QVariantMap &args) {
                if (!m_closing())
                    on_result(result, args);
            }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded(name, [this, on_error = std::move(on_error)](const QString &text) {
                if (m_closing())
                    return;
                if (on_error)
                    on_error(text);
                else
                    m_boxes.show_error_message(text);
            }));
    // Started last, because a quick job could otherwise emit its outcome before the slots are
    // connected, and it would be lost.
    m_pool.start(worker);
}

void DeviceCalls::quistor_device_command(const char *name, const DeviceCall &call, bool with_reboot)
{
    // The flag travels through the worker as a result argument and comes back beside the answer,
    // so the slot needs no state kept between calls.
    start_device_call(
        name, call,
        [this](const QVariant &result, const QVariantMap &args) { quistor_ui_display_messagebox_ok(result, args); },
        {}, {{"with_reboot", with_reboot}});
}

void DeviceCalls::quistor_ui_display_messagebox_ok(const QVariant &result, const QVariantMap &result_args)
{
    if (m_closing())
        return;
    // A missing flag counts as true, so the restart note appears unless a caller turns it off.
    const bool with_reboot = result_args.value(QStringLiteral("with_reboot"), true).toBool();
    const QVariant answer = result.toMap().value(QStringLiteral("r"));
    const QString answer_text = answer.isValid() ? QString::fromUtf8(OrderedJson::write(answer)) : QString();
    // Only the exact text "Ok" under "result" inside "r" counts as accepted. An answer without "r"
    // gives an empty map here and ends in the warning with no answer text.
    if (answer.toMap().value(QStringLiteral("result")).toString() == QLatin1String("Ok")) {
        QString text = ::tr("Das Zeitnahmegerät hat den Befehl akzeptiert.") + QLatin1Char('\n');
        if (with_reboot)
            text += QLatin1Char('\n') + ::tr("Nach der nächsten Aktualisierung wird die Änderung sichtbar.")
                    + QLatin1Char('\n') + ::tr("Ggf. führt das Gerät einen Neustart durch und ist kurzzeitig offline.");
        if (m_config.debug_mode())
            text += QStringLiteral("\n\n") + answer_text;
        m_boxes.msg_box(QMessageBox::Information, ::tr("Befehl akzeptiert"), text, QMessageBox::Ok);
    } else {
        m_boxes.msg_box(QMessageBox::Warning, ::tr("Status unbekannt"),
                        ::tr("Das Zeitnahmegerät hat keine oder eine nicht erwartete Antwort gesendet.")
                            + QLatin1Char('\n') + answer_text,
                        QMessageBox::Ok);
    }
}
