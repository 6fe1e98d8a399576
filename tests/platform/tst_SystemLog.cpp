#include "LogCapture.h"
#include "TestFolder.h"
#include "TestMain.h"
#include "platform/SystemLog.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

#include <thread>
#include <vector>

class TestSystemLog : public QObject
{
    Q_OBJECT

private slots:
    void keepsEveryTextOnOneLine_data();
    void keepsEveryTextOnOneLine();
    void writesToStandardErrorWithTimeAndProcess();
    void neverMixesTheLinesOfThreads();
    void givesBackTheObserverItReplaces();
    void takesSecretsOut_data();
    void takesSecretsOut();
    void takesLongSecretsOut();
    void writesNoSecretAnywhere();
    void cutsLongTexts();
    void writesToItsFileTooUntilThatEnds();
};

namespace {

// What the process writes to standard error while `write` runs.
QByteArray standardErrorOf(const std::function<void()> &write)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    const int before = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    write();
    dup2(before, STDERR_FILENO);
    close(before);
    file.seek(0);
    return file.readAll();
}

} // namespace

void TestSystemLog::keepsEveryTextOnOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "Can't write 100% of it %n %s"
                           << "Can't write 100% of it %n %s";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("line feed") << "a\nb"
                               << "a\\nb";
    QTest::newRow("carriage return") << "a\r\nb"
                                     << "a\\r\\nb";
    QTest::newRow("tab stays") << "a\tb"
                               << "a\tb";
    QTest::newRow("escape sequence") << "\x1b[31mred"
                                     << "\\x1b[31mred";
    QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
    QTest::newRow("delete") << QString(QChar(0x7f)) << "\\x7f";
    QTest::newRow("next line") << QString(QChar(0x85)) << "\\x85";
    QTest::newRow("line separator") << QString(QChar(0x2028)) << "\\x2028";
    QTest::newRow("paragraph separator") << QString(QChar(0x2029)) << "\\x2029";
    QTest::newRow("letters of the world")
        << QStringLiteral(u"\u00e4\u9f8d\U0001f409") << QStringLiteral(u"\u00e4\u9f8d\U0001f409");
}

void TestSystemLog::keepsEveryTextOnOneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    const LogCapture log;
    const QByteArray written = standardErrorOf([&text] { SystemLog::write(text); });
    QCOMPARE(log.lines(), QStringList{line});
    QCOMPARE(written.count('\n'), 1);
    QVERIFY(written.endsWith("] " + line.toUtf8() + '\n'));
}

void TestSystemLog::writesToStandardErrorWithTimeAndProcess()
{
    const QByteArray written =
        standardErrorOf([] { SystemLog::write(QStringLiteral("the text")); });
    const QRegularExpression pattern(
        QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "
                       "quellmoor-launcher\\[%1\\] the text\\n\\z")
            .arg(getpid()));
    QVERIFY2(pattern.match(QString::fromUtf8(written)).hasMatch(), written.constData());
}

void TestSystemLog::neverMixesTheLinesOfThreads()
{
    constexpr int Threads = 4;
    constexpr int Lines = 100;
    const QByteArray written = standardErrorOf([] {
        std::vector<std::thread> writers;
        for (int number = 0; number < Threads; ++number) {
            writers.emplace_back([number] {
                const QString text(2000, QLatin1Char(char('a' + number)));
                for (int i = 0; i < Lines; ++i)
                    SystemLog::write(text);
            });
        }
        for (std::thread &writer : writers)
            writer.join();
    });
    const QRegularExpression whole(QStringLiteral("\\] ([a-d])\\1{1999}$"));
    const QStringList lines = QString::fromLatin1(written).split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(whole).size(), Threads * Lines);
    QCOMPARE(lines.size(), Threads * Lines + 1);
}

void TestSystemLog::givesBackTheObserverItReplaces()
{
    QStringList first;
    QStringList second;
    const auto none = SystemLog::setObserver([&first](const QString &line) { first += line; });
    const auto old = SystemLog::setObserver([&second](const QString &line) { second += line; });
    SystemLog::write(QStringLiteral("one"));
    SystemLog::setObserver(old);
    SystemLog::write(QStringLiteral("two"));
    SystemLog::setObserver({});
    SystemLog::write(QStringLiteral("three"));
    QVERIFY(!none);
    QCOMPARE(second, QStringList{QStringLiteral("one")});
    QCOMPARE(first, QStringList{QStringLiteral("two")});
}

void TestSystemLog::takesSecretsOut_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kept");
    const std::array<const char *, 3> rows[] = {
        {"form", "sent username=pat&password=s3cret&gtoken=123456 to the host",
         "sent username=pat&password=(removed)&gtoken=(removed) to the host"},
        {"json", R"(got {"status": 7, "token": "a b\c", "gameserver": "g"})",
         R"(got {"status": 7, "token": (removed), "gameserver": "g"})"},
        {"variable", "export VARNO_PLAYCOOKIE='it is here' VARNO_GAMESERVER='g'",
         "export VARNO_PLAYCOOKIE=(removed) VARNO_GAMESERVER='g'"},
        {"capitals", "Password: hunter2", "Password: (removed)"},
        {"cut off", R"(bad "token":"abc def)", R"(bad "token":(removed))"},
        {"url", "Cannot open https://pat:s3cret@www.test/a@b",
         "Cannot open "
         "https://(removed)@www.test/a@b"},
        {"signs that a form keeps", "password=a,b;c(d) sent", "password=(removed) sent"},
        {"escaped quote", R"({"password":"a\"bc", "status": 3})",
         R"({"password":(removed), "status": 3})"},
        {"inside of a string", R"(said "{\"token\":\"a b\",\"status\":7}")",
         R"(said "{\"token\":(removed),\"status\":7}")"},
        {"cookies", "Set-Cookie: a=b; play=secret; path=/", "Set-Cookie: (removed)"},
        {"authorization", "Authorization: Bearer abc", "Authorization: (removed)"},
        {"url with a sign too many", "https://pat:a@b@www.test/", "https://(removed)@www.test/"},
        {"harmless words", "The password was not sent; no token came.",
         "The password was not sent; no token came."},
        {"plain url", "The desktop did not open https://www.test/play/?update=1.",
         "The desktop did not open https://www.test/play/?update=1."},
        {"mail", "from pat@www.test", "from pat@www.test"},
    };
    for (const auto &[name, line, kept] : rows)
        QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(kept);
}

void TestSystemLog::takesSecretsOut()
{
    QFETCH(QString, line);
    QTEST(SystemLog::withoutSecrets(line), "kept");
}

void TestSystemLog::takesLongSecretsOut()
{
    const QString longOne = QStringLiteral("s3cret ").repeated(100'000);
    for (const char *line : {"password=\"%1\" token=s3cret", "password=\"%1 token=s3cret",
                             "password='%1' token=s3cret", "{\\\"password\\\": \\\"%1\\\"}"}) {
        const QString kept = SystemLog::withoutSecrets(QString::fromLatin1(line).arg(longOne));
        QVERIFY2(!kept.contains(QStringLiteral("s3cret")), qPrintable(kept.right(100)));
    }
}

void TestSystemLog::cutsLongTexts()
{
    const LogCapture log;
    const QString text = QStringLiteral("password=s3cret ").repeated(1000);
    SystemLog::write(text.left(2000));
    SystemLog::write(text);
    SystemLog::write(text.repeated(1000));
    QList<qsizetype> sizes;
    for (const QString &line : log.lines())
        sizes += line.size();
    QCOMPARE(sizes, QList<qsizetype>({2375, 4003, 4003}));
    QVERIFY(!log.lines().join(QString()).contains(QStringLiteral("s3cret")));
}

void TestSystemLog::writesNoSecretAnywhere()
{
    const TestFolder folder;
    const LogCapture log;
    SystemLog::setFile(folder.path(QStringLiteral("log")));
    const QByteArray written =
        standardErrorOf([] { SystemLog::write(QStringLiteral("password=s3cret")); });
    SystemLog::setFile({});
    QCOMPARE(log.lines(), QStringList{QStringLiteral("password=(removed)")});
    QVERIFY(written.endsWith("] password=(removed)\n"));
    QVERIFY(folder.read(QStringLiteral("log"))
                .value_or(QByteArray())
                .endsWith("] password=(removed)\n"));
}

void TestSystemLog::writesToItsFileTooUntilThatEnds()
{
    const TestFolder folder;
    SystemLog::write(QStringLiteral("before"));
    SystemLog::setFile(folder.path(QStringLiteral("state/launcher/log")));
    SystemLog::write(QStringLiteral("one"));
    SystemLog::write(QStringLiteral("two"));
    SystemLog::setFile({});
    SystemLog::write(QStringLiteral("after"));
    const QRegularExpression pattern(
        QStringLiteral("\\A\\S+ \\S+ quellmoor-launcher\\[\\d+\\] one\n"
                       "\\S+ \\S+ quellmoor-launcher\\[\\d+\\] two\n\\z"));
    const QByteArray written =
        folder.read(QStringLiteral("state/launcher/log")).value_or(QByteArray());
    QVERIFY2(pattern.match(QString::fromUtf8(written)).hasMatch(), written.constData());
}

QUELLMOOR_TEST(TestSystemLog, "SystemLog")
#include "tst_SystemLog.moc"
