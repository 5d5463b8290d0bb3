#pragma once
// The main function of a test that needs the program's application context (for example to
// build the real main window): like KOVRA_TEST_MAIN, but with the program's own application
// object (`KovraApplication`, so the test links kovra_app), owned by the context. The context is
// reachable as `kovra_test_context()`.

#include "core/app_context.h"
#include "database/timing_tables_guard.h"
#include "support/tempdatafolder.h"
#include "ui/shell/kovra_application.h"

#include <QTest>

VelmorAppContext &kovra_test_context();

#define KOVRA_TEST_MAIN_WITH_CONTEXT(TestObject)                                      \
    namespace {                                                                       \
    VelmorAppContext *kovraTestContext = nullptr;                                     \
    }                                                                                 \
    VelmorAppContext &kovra_test_context() { return *kovraTestContext; }              \
    int main(int argc, char *argv[])                                                  \
    {                                                                                 \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                           \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                  \
        TempDataFolder kovraTempHome;                                                 \
        TimingTablesGuard::refuse_in_every_build();                                   \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);                        \
        VelmorAppContext context(std::make_unique<KovraApplication>(argc, argv));     \
        kovraTestContext = &context;                                                  \
        TestObject tc;                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                    \
        return QTest::qExec(&tc, argc, argv);                                         \
    }
