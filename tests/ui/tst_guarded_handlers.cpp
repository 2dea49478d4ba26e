// Every handler the window's code gives Qt goes through guarded(): an exception must not leave
// a slot, and one that does would end the program instead of reaching the user. This reads
// the sources of the window and the application, finds each call that hands Qt a handler
// (connect, QMetaObject::invokeMethod, QTimer::singleShot) and names any whose arguments do
// not wrap it in guarded().
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

namespace {

/// The call's arguments: from the '(' at open to its matching ')'. Empty if unbalanced.
QString argumentsAt(const QString& source, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        if (source[i] == u'(') ++depth;
        if (source[i] == u')' && --depth == 0) return source.mid(open, i - open + 1);
    }
    return {};
}

QStringList unguardedHandlers(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {path + QStringLiteral(": cannot be read")};
    const QString source = QString::fromUtf8(file.readAll());
    // connect( but not disconnect( nor a member named ...connect(.
    static const QRegularExpression call(
        QStringLiteral(R"((?<![\w])(connect|QMetaObject::invokeMethod|QTimer::singleShot)\s*\()"));
    QStringList found;
    for (auto match = call.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QString arguments = argumentsAt(source, m.capturedEnd() - 1);
        // A signal connected to another signal, or a call of a method that is not a handler
        // of ours, has no code of ours to guard; everything here is ours.
        if (arguments.contains(QStringLiteral("guarded("))) continue;
        const qsizetype line = source.left(m.capturedStart()).count(u'\n') + 1;
        found << QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(arguments.simplified());
    }
    return found;
}

}  // namespace

class TestGuardedHandlers : public QObject {
    Q_OBJECT

private slots:
    void everyHandlerOfTheWindowIsGuarded() {
        QStringList found;
        for (const char* folder : {"ui", "app"}) {
            QDirIterator sources(QStringLiteral(PARLEVO_SOURCE_DIR "/") + QLatin1String(folder),
                                 {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
            while (sources.hasNext()) found << unguardedHandlers(sources.next());
        }
        for (const QString& handler : found) qWarning("not guarded: %s", qPrintable(handler));
        QVERIFY2(found.isEmpty(), "handlers not guarded (listed above)");
    }

    void theCheckFindsAnUnguardedConnect() {
        // The check itself: a source with one guarded and one bare handler.
        QTemporaryFile source;
        QVERIFY(source.open());
        source.write(
            "connect(a, &A::x, this, guarded(this, &B::y));\n"
            "QObject::connect(a, &A::x, this, [this] { y(); });\n"
            "a->disconnect(this);\n");
        source.close();
        const QStringList found = unguardedHandlers(source.fileName());
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().endsWith(QStringLiteral(":2: (a, &A::x, this, [this] { y(); })")));
    }
};

QTEST_GUILESS_MAIN(TestGuardedHandlers)
#include "tst_guarded_handlers.moc"
