#pragma once
// The main function of every test executable: a QApplication on the offscreen platform and
// per-user folders pointed at a temporary directory for the whole run; a write of the timing
// tables on a connection other than the writer's fails the test as in a debug build.

#include "database/timing_tables_guard.h"
#include "support/tempdatafolder.h"

#include <QApplication>
#include <QTest>

#define KOVRA_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                                  \
    {                                                                                 \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                           \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                  \
        TempDataFolder kovraTempHome;                                                 \
        TimingTablesGuard::refuse_in_every_build();                                   \
        QApplication app(argc, argv);                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                      \
        TestObject tc;                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                    \
        return QTest::qExec(&tc, argc, argv);                                         \
    }
