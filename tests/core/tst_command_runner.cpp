/*
 * Runs small shell scripts through the production CommandRunner and checks the CommandResult that
 * comes back. run() blocks and returns the result, while start() returns at once and hands it to a
 * callback from the event loop. The scripts either end by themselves or go on far longer than the
 * test allows, so that time limit, cancel function and output bound each have to end one.
 */
#include "core/command_runner.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// A small shell script as a stand-in tool; the runner itself never uses a shell.
QString write_tool(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    // The "#!/bin/sh" line and the execute permission let the system start the file directly as a
    // program.
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    // Closing writes out the buffer and ends the write access; Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

class TestCommandRunner : public QObject
{
    Q_OBJECT

private slots:
    void run_captures_output_and_exit_code();
    void run_passes_arguments_without_a_shell();
    void run_kills_a_hanging_command();
    void run_kills_a_command_no_longer_wanted();
    void run_kills_a_command_whose_output_goes_past_the_bound_data();
    void run_kills_a_command_whose_output_goes_past_the_bound();
    void missing_program_is_not_started();
    void start_reports_in_the_event_loop();
    void start_kills_a_hanging_command();
    void find_program_searches_path_then_extra_folders();
};

void TestCommandRunner::run_captures_output_and_exit_code()
{
    QTemporaryDir dir;
    const QString tool = write_tool(dir, "tool", "echo out; echo err >&2; exit 3\n");
    const CommandResult result = CommandRunner::production()->run(tool, {}, 5000);
    QVERIFY(result.started);
    QVERIFY(!result.timed_out);
    QCOMPARE(result.exit_code, 3);
    QCOMPARE(result.standard_output, QByteArray("out\n"));
    QCOMPARE(result.standard_error, QByteArray("err\n"));
    // The exit code 3 alone makes this a failure: the tool was started and ended in time.
    QVERIFY(!result.succeeded());
}

void TestCommandRunner::run_passes_arguments_without_a_shell()
{
    QTemporaryDir dir;
    // Each argument is printed on a line of its own in brackets. A shell in between would split "a
    // b" into two lines and replace $HOME.
    const QString tool = write_tool(dir, "tool", "for a in \"$@\"; do echo \"[$a]\"; done\n");
    const CommandResult result = CommandRunner::production()->run(tool, {"-x", "a b", "$HOME;ls"}, 5000);
    QVERIFY(result.succeeded());
    QCOMPARE(result.standard_output, QByteArray("[-x]\n[a b]\n[$HOME;ls]\n"));
}

void TestCommandRunner::run_kills_a_hanging_command()
{
    QTemporaryDir dir;
    // With exec the sleep takes over the process of the shell, so the kill hits it directly. A
    // child of the shell would live on and could keep the output pipes open.
    const QString tool = write_tool(dir, "tool", "exec sleep 30\n");
    QElapsedTimer timer;
    timer.start();
    const CommandResult result = CommandRunner::production()->run(tool, {}, 300);
    QVERIFY(result.started);
    QVERIFY(result.timed_out);
    QVERIFY(timer.elapsed() < 5000);
}

void TestCommandRunner::run_kills_a_command_no_longer_wanted()
{
    QTemporaryDir dir;
    const QString tool = write_tool(dir, "tool", "exec sleep 30\n");
    QElapsedTimer timer;
    timer.start();
    // The function turns true after 200 ms, far below the limit of 20000 ms, so the run must end
    // as cancelled and not as timed out.
    const CommandResult result = CommandRunner::production()->run(tool, {}, 20000, [&] { return timer.elapsed() > 200; });
    QVERIFY(result.cancelled);
    QVERIFY(!result.timed_out);
    QVERIFY(!result.succeeded());
    QVERIFY(timer.elapsed() < 5000);
}

void TestCommandRunner::run_kills_a_command_whose_output_goes_past_the_bound_data()
{
    QTest::addColumn<QByteArray>("body");
    // Endless, as a tool gone astray: without the bound the run would hold its output for 20 s.
    QTest::newRow("standard output") << QByteArray("exec cat /dev/zero\n");
    QTest::newRow("error output") << QByteArray("exec cat /dev/zero >&2\n");
}

void TestCommandRunner::run_kills_a_command_whose_output_goes_past_the_bound()
{
    QFETCH(QByteArray, body);
    QTemporaryDir dir;
    const QString tool = write_tool(dir, "tool", body);
    // 262144 bytes, checked for each stream by itself. The endless tool passes this long before
    // the 20 s limit, hence timed_out has to stay false.
    constexpr qint64 bound = 256 * 1024;
    QElapsedTimer timer;
    timer.start();
    const CommandResult result = CommandRunner::production()->run(tool, {}, 20000, {}, bound);
    QVERIFY(result.output_too_large);
    QVERIFY(!result.timed_out);
    QVERIFY(!result.succeeded());
    QVERIFY(result.standard_output.size() <= bound);
    QVERIFY(result.standard_error.size() <= bound);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestCommandRunner::missing_program_is_not_started()
{
    const CommandResult result = CommandRunner::production()->run("kovra-no-such-tool", {}, 1000);
    QVERIFY(!result.started);
    bool called = false;
    CommandRunner::production()->start("kovra-no-such-tool", {}, 1000, this, [&](const CommandResult &r) {
        called = true;
        // QVERIFY returns only from the lambda here, so called is set before it.
        QVERIFY(!r.started);
    });
    // Even a failed start must not call back from inside start(); the callback comes once
    // QTRY_VERIFY lets the event loop run.
    QVERIFY(!called);
    QTRY_VERIFY(called);
}

void TestCommandRunner::start_reports_in_the_event_loop()
{
    QTemporaryDir dir;
    const QString tool = write_tool(dir, "tool", "echo \"$1\"\n");
    std::optional<CommandResult> result;
    CommandRunner::production()->start(tool, {"Quistor"}, 5000, this, [&](const CommandResult &r) { result = r; });
    QVERIFY(!result);
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->succeeded());
    QCOMPARE(result->standard_output, QByteArray("Quistor\n"));
}

void TestCommandRunner::start_kills_a_hanging_command()
{
    QTemporaryDir dir;
    const QString tool = write_tool(dir, "tool", "exec sleep 30\n");
    std::optional<CommandResult> result;
    CommandRunner::production()->start(tool, {}, 200, this, [&](const CommandResult &r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QVERIFY(result->timed_out);
}

void TestCommandRunner::find_program_searches_path_then_extra_folders()
{
    QTemporaryDir dir;
    const QString tool = write_tool(dir, "kovra-extra-tool", "exit 0\n");
    // The folder is not in PATH, so the name alone finds nothing. With extra folders a missing one
    // is passed over, and a full path comes back unchanged.
    QCOMPARE(CommandRunner::find_program("kovra-extra-tool"), QString());
    QCOMPARE(CommandRunner::find_program("kovra-extra-tool", {"/nonexistent", dir.path()}), tool);
    QCOMPARE(CommandRunner::find_program(tool), tool);
    QVERIFY(CommandRunner::find_program("sh").startsWith('/'));
}

KOVRA_TEST_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
