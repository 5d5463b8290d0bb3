#pragma once
// The device page's calls to the device: each runs on the one-thread device pool, so the device
// gets them in the order they were made, and its answer reaches the GUI thread unless the window
// is closing. The HTTP client is shared with the workers that call it, so a late job never reads
// a freed client.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class KovraConfig;
class MessageBoxes;
class QThreadPool;
class QuistorWebservices;

class DeviceCalls : public QObject
{
    Q_OBJECT

public:
    using DeviceCall = std::function<QVariantMap(const QuistorWebservices &)>;
    using ResultSlot = std::function<void(const QVariant &result, const QVariantMap &result_args)>;

    DeviceCalls(QObject *parent, const KovraConfig &config, const std::function<QDateTime()> &clock, QThreadPool &pool,
                const MessageBoxes &boxes, std::function<bool()> closing);

    // Runs `call` on the device pool; nothing while the window closes. The slots run in the GUI
    // thread and not at all once closing began; without `on_error` an error goes to the error box.
    void start_device_call(const char *name, DeviceCall call, ResultSlot on_result,
                           std::function<void(const QString &)> on_error = {}, const QVariantMap &result_args = {});
    // A device command whose answer shows the confirmation box.
    void quistor_device_command(const char *name, const DeviceCall &call, bool with_reboot = true);
    // "Befehl akzeptiert" for a device command's answer, with the restart note when asked for.
    void quistor_ui_display_messagebox_ok(const QVariant &result, const QVariantMap &result_args);

private:
    const KovraConfig &m_config;
    QThreadPool &m_pool;
    const MessageBoxes &m_boxes;
    std::function<bool()> m_closing;
    std::shared_ptr<QuistorWebservices> m_client;
};
