#include <QtTest/QtTest>

#include "uImportErrors.h"
#include "xmldomdocument.h"

#include <QtCore/QTemporaryDir>

class tst_XmlDomDocument : public QObject
{
    Q_OBJECT

private slots:
    void encodingFromDeclaration_data();
    void encodingFromDeclaration();
    void childrenSkipLayout();
    void attributesInOrder();
    void childByName();
    void refused_data();
    void refused();
    void noExternalEntities();
    void noEntityExpansion();
    void fileMissing();
    void editForFileOperations();
};

void tst_XmlDomDocument::encodingFromDeclaration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("windows-1251")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><application name=\"\xCA\xE0\xF1\xF1\xE0\"/>")
        << QStringLiteral("Касса");
    QTest::newRow("utf-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><application name=\"Касса\"/>")
                           << QStringLiteral("Касса");
    QTest::newRow("no declaration") << QByteArray("<application name=\"Касса\"/>") << QStringLiteral("Касса");
}

void tst_XmlDomDocument::encodingFromDeclaration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    XmlDomDocument doc;
    doc.loadBytes(bytes);
    QCOMPARE(doc.documentElement().attribute("name"), name);
}

void tst_XmlDomDocument::childrenSkipLayout()
{
    XmlDomDocument doc;
    doc.loadBytes("<?xml version=\"1.0\"?>\n<!-- head -->\n<platforms>\n  <platform value=\"1\"/>\n"
                  "  <!-- note -->\n  <platform value=\"2\"/>\n  stray\n</platforms>");
    const XmlDomNode root = doc.documentElement();
    QCOMPARE(root.name(), QStringLiteral("platforms"));
    const QList<XmlDomNode> kids = root.children();
    QCOMPARE(kids.size(), 3);
    QCOMPARE(kids[0].attribute("value"), QStringLiteral("1"));
    QCOMPARE(kids[1].attribute("value"), QStringLiteral("2"));
    // Text with content is a child the import can report by name.
    QCOMPARE(kids[2].name(), QStringLiteral("#text"));
}

void tst_XmlDomDocument::attributesInOrder()
{
    XmlDomDocument doc;
    doc.loadBytes("<target pool_ID=\"3\" bit_index=\"9\" index=\"&lt;1&gt;\"/>");
    const auto attrs = doc.documentElement().attributes();
    QCOMPARE(attrs.size(), 3);
    QCOMPARE(attrs[0].name, QStringLiteral("pool_ID"));
    QCOMPARE(attrs[1].name, QStringLiteral("bit_index"));
    QCOMPARE(attrs[2].value, QStringLiteral("<1>"));
    QVERIFY(doc.documentElement().hasAttribute("index"));
    QVERIFY(!doc.documentElement().hasAttribute("Index"));
}

void tst_XmlDomDocument::childByName()
{
    XmlDomDocument doc;
    doc.loadBytes("<p><value>a &amp; b</value><value>second</value><Value>case</Value>"
                  "<d><![CDATA[<raw>]]></d></p>");
    const XmlDomNode p = doc.documentElement();
    QCOMPARE(p.childText("value"), QStringLiteral("a & b"));
    QCOMPARE(p.childText("Value"), QStringLiteral("case"));
    QCOMPARE(p.childText("d"), QStringLiteral("<raw>"));
    QVERIFY(p.child("missing").isNull());
    QCOMPARE(p.childText("missing"), QString());
}

void tst_XmlDomDocument::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not closed") << QByteArray("<application><version></application>");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-none-such\"?><a/>");
}

void tst_XmlDomDocument::refused()
{
    QFETCH(QByteArray, bytes);
    XmlDomDocument doc;
    QVERIFY_THROWS_EXCEPTION(EImportFailure, doc.loadBytes(bytes, "bad.xml"));
    QVERIFY(!doc.isLoaded());
}

void tst_XmlDomDocument::noExternalEntities()
{
    QTemporaryDir dir;
    QFile secret(dir.filePath("secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    secret.close();
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://"
                           + dir.filePath("secret.txt").toUtf8() + "\">]><a>&x;</a>";
    XmlDomDocument doc;
    doc.loadBytes(xml);
    QVERIFY(!doc.documentElement().text().contains("TOPSECRET"));
}

void tst_XmlDomDocument::noEntityExpansion()
{
    // A document's own entities are never expanded, so none can make a value
    // grow (nested ones multiply a few bytes into gigabytes).
    XmlDomDocument doc;
    doc.loadBytes("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"EXPANDED\">]>"
                  "<a v=\"x&e;y\"><b>1&e;2</b></a>");
    const XmlDomNode a = doc.documentElement();
    QVERIFY(!a.childText("b").contains("EXPANDED"));
    QCOMPARE(a.childText("b"), QStringLiteral("12"));
    QCOMPARE(a.attribute("v"), QStringLiteral("x&e;y"));
    QCOMPARE(a.attributes().first().value, QStringLiteral("x&e;y"));
}

void tst_XmlDomDocument::fileMissing()
{
    XmlDomDocument doc;
    QVERIFY_THROWS_EXCEPTION(EImportFailure, doc.loadFile("/nonexistent/param.xml"));
}

void tst_XmlDomDocument::editForFileOperations()
{
    XmlDomDocument doc;
    doc.loadBytes("<application name=\"Kalvoro\" ID=\"5\"><config/></application>");
    XmlDomNode root = doc.documentElement();
    root.appendChild("version").appendChild("value", "1.05");
    root.setAttribute("ID", "2");
    QCOMPARE(root.attribute("ID"), QStringLiteral("2"));
    QCOMPARE(root.child("version").childText("value"), QStringLiteral("1.05"));
    QCOMPARE(root.children().size(), 2);
}

QTEST_GUILESS_MAIN(tst_XmlDomDocument)
#include "tst_xmldomdocument.moc"
