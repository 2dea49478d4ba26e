// The program's own command line, run as the desktop or a shell runs it: --help and --version
// print and end the run without a display.
#include <QProcess>
#include <QTest>

// Starts the built program as a separate process and judges it by its exit code and its two output
// streams.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // The texts are fragments that must each occur in the output; their order and what stands
    // between them are left open.
    void helpAndVersionNeedNoDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("printed");  // each is in the output
        const QStringList help{
            "Usage: ",         "[options] [FILE]",     "Reads text aloud and speaks phrases.",
            "--version",       "A text file to open.", "--read-selection",
            "--read-clipboard"};
        QTest::newRow("--help") << "--help"
                                << "en" << help;
        QTest::newRow("-h") << "-h"
                            << "en" << help;
        QTest::newRow("--help in German")
            << "--help"
            << "de"
            << QStringList{"Liest Text vor und spricht Sätze.", "Eine Textdatei",
                           "Liest den in einem beliebigen Programm markierten Text",
                           "--read-clipboard"};
        // The version macro is joined to its neighbours by the compiler, so it must expand to a
        // string literal. The newline after it rules out extra text behind the version.
        QTest::newRow("--version")
            << "--version"
            << "en" << QStringList{"Parlevo Text Reader " PARLEVO_VERSION "\n"};
        QTest::newRow("-v") << "-v"
                            << "en" << QStringList{"Parlevo Text Reader " PARLEVO_VERSION "\n"};
    }
    void helpAndVersionNeedNoDisplay() {
        QFETCH(QString, option);
        QFETCH(QString, language);
        QFETCH(QStringList, printed);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these a program that tries to open a window cannot connect to a display. The
        // platform variable goes too, since a test run set to "offscreen" would hide such an
        // attempt.
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(variable);
        environment.insert("LANGUAGE", language);
        // LC_ALL overrides LANG and the other locale variables of the machine, so the rows differ
        // in LANGUAGE alone.
        environment.insert("LC_ALL", "C.UTF-8");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(PARLEVO_PROGRAM, {option});
        QVERIFY2(program.waitForFinished(10000), "the program did not end");
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        // A crash and a non-zero code both fail here, and the message carries what the program
        // wrote to its error stream.
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QString("exit %1: %2").arg(program.exitCode()).arg(errors)));
        // Even a warning counts as a failure, although the exit code is 0.
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        for (const QString& text : printed) QVERIFY2(output.contains(text), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
