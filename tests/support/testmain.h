#pragma once
// The main function of every test executable: a QApplication on the offscreen platform and
// per-user folders pointed at a temporary directory for the whole run.

#include "support/tempdatafolder.h"

#include <QApplication>
#include <QTest>

#define KOVRA_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                                  \
    {                                                                                 \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                           \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                  \
        TempDataFolder kovraTempHome;                                                 \
        QApplication app(argc, argv);                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                      \
        TestObject tc;                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                    \
        return QTest::qExec(&tc, argc, argv);                                         \
    }
