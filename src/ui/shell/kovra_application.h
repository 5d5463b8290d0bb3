#pragma once
// The program's application object. Its `notify` is the last backstop for an error that a slot
// let through: the error is logged and handed to the context's exception handlers, the error box
// set by the window shows it, and the program goes on. Start-up creates it and hands it to the
// application context, which keeps it until the process ends.

#include <QApplication>
#include <QString>

#include <functional>

class KovraApplication : public QApplication
{
public:
    using ErrorBox = std::function<void(const QString &text)>;

    KovraApplication(int &argc, char **argv);

    // The box of the window that is open; none while there is no window.
    void set_error_box(ErrorBox box);
    // The running application as one of ours; nothing under another application object.
    static KovraApplication *instance();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ErrorBox m_error_box;
    // An error raised while its box is shown is only logged.
    bool m_showing = false;
};
