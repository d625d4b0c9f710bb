/*
 * Checks how a CLogContent keeps its status, its valid flag and its payload (a tree of CLogItem
 * nodes, a document text, or both) and which of them survive a change to the others. The tests
 * build trees with addItem(), which follows a path of section names and creates the missing ones,
 * then read them back through rootItem() and children(). Others work on CLogItem alone: lookup by
 * name, values and destruction. Nodes and texts are made with new and handed over, so the tests
 * delete only a content or the root of a tree. Each test builds its own objects and shares no
 * state.
 */
#include "log/clogcontent.h"
#include "log/clogitem.h"

#include <QTest>

namespace {

// Keeps the order of the children and repeats equal names, so one comparison checks order, count
// and duplicates. The node must not be null.
QStringList childNames(const CLogItem* node)
{
    QStringList names;
    for (const CLogItem* child : node->children())
        names << child->name();
    return names;
}

// The pieces join without a separator, so the space that ends a piece is part of the expected
// text.
const char* const description1 =
    "Please connect your mobile device for Trovane Diagnova to gather information about the "
    "setup.<br /><br />In case there is more than one device connected, please select the one "
    "whose status information you would like to retrieve.";

} // namespace

// Qt Test calls each private slot as a test of its own; a slot whose name ends in _data fills the
// table for the slot it is named after, which then runs once per row.
class TestLogContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newContentIsBlank()
    {
        CLogContent content(true, QStringLiteral("PC log"));
        QVERIFY(content.isEmpty());
        QVERIFY(!content.isValid());
        QVERIFY(!content.isDocument());
        QCOMPARE(content.name(), QStringLiteral("PC log"));
        QVERIFY(content.rootItem() == nullptr);
        QVERIFY(content.document() == nullptr);
        QVERIFY(content.statusTitle().isEmpty());
        QCOMPARE(content.statusCode(), 0);
        // The first constructor argument is the opposite of isDocument(): true above gave a
        // content for a tree, false gives one for a document.
        QVERIFY(CLogContent(false, QString()).isDocument());
    }

    void statusTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");

        QTest::newRow("1") << 1 << "Mobile device not connected" << description1;
        QTest::newRow("2") << 2 << "Log retrieval aborted"
                           << "Try to refresh the information.";
        QTest::newRow("3") << 3 << "Updex log not present"
                           << "Updex has not been run on this computer.";
        QTest::newRow("4") << 4 << "Log file contains errors"
                           << "Please re-run the Diagnova application on your mobile device and "
                              "refresh the information.";
        QTest::newRow("5") << 5 << "Could not retrieve the log file from the mobile device"
                           << "Use the Diagnova application on your mobile device. Reinstall the "
                              "application on your device from the File menu if needed.";
    }

    // Each row starts from a fresh content, so the title and description can only come from the
    // code just set.
    void statusTable()
    {
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, description);

        CLogContent content(true, QStringLiteral("x"));
        content.setStatus(code);
        QCOMPARE(content.statusTitle(), title);
        QCOMPARE(content.statusDescription(), description);
        QCOMPARE(content.statusCode(), code);
        // A status alone makes the content non-empty, although it has no tree and is not valid.
        QVERIFY(!content.isEmpty());
        QVERIFY(!content.isValid());
        QVERIFY(content.rootItem() == nullptr);
    }

    void unknownStatusChangesNothing_data()
    {
        // The known codes run from 1 to 5. 0 and 6 lie right beside that range, -1 and 99 further
        // out.
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0;
        QTest::newRow("99") << 99;
        QTest::newRow("-1") << -1;
        QTest::newRow("6") << 6;
    }

    void unknownStatusChangesNothing()
    {
        QFETCH(int, code);
        CLogContent blank(true, QStringLiteral("x"));
        blank.setStatus(code);
        QVERIFY(blank.isEmpty());
        QVERIFY(blank.statusTitle().isEmpty());
        QCOMPARE(blank.statusCode(), 0);

        CLogContent shown(true, QStringLiteral("x"));
        // The title, code and flag are set to something other than their defaults first, so that
        // an unknown code that resets any of them is noticed.
        shown.setStatus(3);
        shown.setValid(true);
        shown.setStatus(code);
        QCOMPARE(shown.statusTitle(), QStringLiteral("Updex log not present"));
        QCOMPARE(shown.statusCode(), 3);
        QVERIFY(shown.isValid());
    }

    void swapExchangesStateButNotName()
    {
        CLogContent shown(true, QStringLiteral("shown"));
        shown.setStatus(2);
        CLogContent other(true, QStringLiteral("other"));
        other.setStatus(4);
        other.addItem({}, new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        other.setValid(true);
        // Taken before the swap, to show afterwards that the same tree object changed hands and
        // was not copied.
        CLogItem* root = other.rootItem();

        shown.swapState(other);
        QCOMPARE(shown.name(), QStringLiteral("shown"));
        QVERIFY(shown.isValid());
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.rootItem(), root);
        QCOMPARE(shown.statusTitle(), QStringLiteral("Log file contains errors"));
        QCOMPARE(shown.statusCode(), 4);
        // The swap goes both ways: other now holds what shown had, which is status 2, no tree and
        // a valid flag that was never set.
        QVERIFY(!other.isValid());
        QVERIFY(other.rootItem() == nullptr);
        QCOMPARE(other.statusTitle(), QStringLiteral("Log retrieval aborted"));
        QCOMPARE(other.statusCode(), 2);
    }

    void statusKeepsPayloadAndValidFlag()
    {
        CLogContent content(true, QStringLiteral("x"));
        content.addItem({QStringLiteral("S")},
                        new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        content.setValid(true);
        // The pointer must be the same after setStatus(), so a new status neither drops nor
        // rebuilds the tree.
        CLogItem* root = content.rootItem();
        content.setStatus(2);
        QVERIFY(content.isValid());
        QCOMPARE(content.rootItem(), root);
    }

    void clearKeepsStatusAndValidFlag()
    {
        CLogContent content(true, QStringLiteral("x"));
        content.setStatus(2);
        content.addItem({}, new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        content.setValid(true);
        content.clear();
        // clear() makes the content empty even though the status title stays, whereas setting a
        // status on a blank content makes it non-empty. An empty content can therefore still have
        // a title to show.
        QVERIFY(content.isEmpty());
        QVERIFY(content.isValid());
        QVERIFY(content.rootItem() == nullptr);
        QCOMPARE(content.statusTitle(), QStringLiteral("Log retrieval aborted"));
    }

    void itemsGoIntoOneSection()
    {
        CLogContent content(true, QStringLiteral("x"));
        const QStringList s{QStringLiteral("S")};
        content.addItem(s, new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        content.addItem(s, new CLogItem(QStringLiteral("Y"), QStringLiteral("2")));
        QVERIFY(!content.isEmpty());

        const CLogItem* root = content.rootItem();
        // The root is a nameless section that exists only to hold the top level; S is its child.
        QVERIFY(root && root->name().isEmpty() && !root->hasValue());
        QCOMPARE(childNames(root), QStringList{"S"});
        const CLogItem* section = root->children().first();
        QVERIFY(!section->hasValue());
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as
        // one between macro arguments.
        QCOMPARE(childNames(section), (QStringList{"X", "Y"}));

        // The scan matches items by name too: S, X leads into the item X.
        content.addItem({QStringLiteral("S"), QStringLiteral("X")},
                        new CLogItem(QStringLiteral("Z")));
        // X now has a value and a child at once: a node with a value can serve as a section
        // without losing that value.
        const CLogItem* x = section->children().first();
        QCOMPARE(childNames(x), QStringList{"Z"});
        QVERIFY(x->hasValue());

        // S, T is new: T is appended after Y.
        content.addItem({QStringLiteral("S"), QStringLiteral("T")},
                        new CLogItem(QStringLiteral("W"), QString()));
        QCOMPARE(childNames(section), (QStringList{"X", "Y", "T"}));
        QCOMPARE(childNames(section->children().last()), QStringList{"W"});

        // An empty path puts the node at the top level.
        content.addItem({}, new CLogItem(QStringLiteral("Top"), QStringLiteral("v")));
        QCOMPARE(childNames(root), (QStringList{"S", "Top"}));
    }

    void lastEqualNameWins_data()
    {
        // Other children before the named ones: few are scanned, many are looked up by name.
        QTest::addColumn<int>("others");
        // Three nodes named N and one named n join the others, so the list grows from 11 to 14
        // children with 10 others, and from 16 to 19 with 15.
        QTest::newRow("alone") << 0;
        QTest::newRow("a few siblings") << 10;
        QTest::newRow("just past the scanned few") << 15;
        QTest::newRow("many siblings") << 5000;
    }

    void lastEqualNameWins()
    {
        QFETCH(int, others);
        CLogItem root;
        for (int i = 0; i < others; ++i)
            root.appendChild(new CLogItem(QStringLiteral("other %1").arg(i)));
        CLogItem* item = new CLogItem(QStringLiteral("N"), QStringLiteral("item"));
        CLogItem* section = new CLogItem(QStringLiteral("N"));
        root.appendChild(item);
        // A lookup follows each append, so a result remembered from an earlier lookup would show
        // up as the wrong node.
        QCOMPARE(root.findOrCreateSection({QStringLiteral("N")}), item);
        root.appendChild(section);
        QCOMPARE(root.findOrCreateSection({QStringLiteral("N")}), section);

        CLogItem* later = new CLogItem(QStringLiteral("N"), QStringLiteral("again"));
        root.appendChild(later);
        QCOMPARE(root.findOrCreateSection({QStringLiteral("N")}), later);
        // An empty path leads nowhere further, so the node itself is the answer.
        QCOMPARE(root.findOrCreateSection({}), &root);
        // Case matters: "n" is a new section, appended last.
        CLogItem* lower = root.findOrCreateSection({QStringLiteral("n")});
        QVERIFY(lower != section && lower != later && lower != item);
        // The four are item, section, later and the new n. The lookups of N created nothing.
        QCOMPARE(root.children().size(), others + 4);
        QCOMPARE(root.children().constLast(), lower);
        QCOMPARE(root.findOrCreateSection({QStringLiteral("n")}), lower);
        // A path through the last "N" creates below it, not below the earlier ones.
        CLogItem* inner = root.findOrCreateSection({QStringLiteral("N"), QStringLiteral("x")});
        QCOMPARE(later->children(), QList<CLogItem*>{inner});
        QVERIFY(section->children().isEmpty());
        // Without others there is no "other 0", and the lookup would create it at the end of the
        // list instead of finding the first child.
        if (others > 0)
            QCOMPARE(root.findOrCreateSection({QStringLiteral("other 0")}),
                     root.children().constFirst());
    }

    void valuesComeBackUnchanged_data()
    {
        // Long Latin-1 values are kept in a smaller form; every value must come back as given.
        QTest::addColumn<QString>("value");
        QTest::newRow("null") << QString();
        // Built from an empty literal, this string is empty but not null, unlike the row before.
        QTest::newRow("empty") << QString(QLatin1String(""));
        QTest::newRow("short") << QStringLiteral("v");
        QTest::newRow("long ASCII") << QString(1000, QLatin1Char('a'));
        // The repeated part has 7 characters, so the value is 70 + 1 + 3 = 74 long. The NUL in its
        // middle shows whether the full length is kept or the text is cut there.
        QTest::newRow("long Latin-1 with a NUL")
            << QString::fromUtf8("caf\u00e9 \u00ff ").repeated(10) + QChar(0) +
                   QStringLiteral("end");
        // The euro sign comes last, after 100 characters that would fit into 8 bits each, so a
        // check of the beginning alone is not enough.
        QTest::newRow("long with one character beyond Latin-1")
            << QString(100, QLatin1Char('a')) + QString::fromUtf8("\u20ac");
        // The last character takes two UTF-16 units, which makes the string 102 units long.
        QTest::newRow("long with a surrogate pair")
            << QString(100, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600");
    }

    void valuesComeBackUnchanged()
    {
        QFETCH(QString, value);
        CLogItem item(QStringLiteral("n"), value);
        QCOMPARE(item.value(), value);
        // QString compares a null and an empty string as equal, so the difference needs this check
        // of its own.
        QCOMPARE(item.value().isNull(), value.isNull());
        CLogItem section(QStringLiteral("s"));
        section.setValue(value);
        QCOMPARE(section.value(), value);
        // Holds for the null and the empty row too: setting a value counts, whatever the value is.
        QVERIFY(section.hasValue());
        section.clearValue();
        QVERIFY(section.value().isEmpty() && !section.hasValue());
    }

    void valueTurnsSectionIntoItemAndBack()
    {
        CLogItem node(QStringLiteral("Home directory"));
        QVERIFY(!node.hasValue());
        node.setValue(QStringLiteral("C:\\Users\\x"));
        QVERIFY(node.hasValue());
        QCOMPARE(node.value(), QStringLiteral("C:\\Users\\x"));
        node.clearValue();
        QVERIFY(!node.hasValue());
        QVERIFY(node.value().isEmpty());
        // Passing a null string still makes an item; only the constructor without a value argument
        // makes a section.
        QVERIFY(CLogItem(QStringLiteral("a"), QString()).hasValue());
    }

    void documentReplacesTree()
    {
        CLogContent content(false, QStringLiteral("Updex log"));
        content.addItem({QStringLiteral("S")},
                        new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        QString* first = new QString(QStringLiteral("first"));
        content.setDocument(first);
        QVERIFY(content.rootItem() == nullptr);
        // The content keeps the very string it is given and owns it from then on, so the test does
        // not delete it.
        QCOMPARE(content.document(), first);
        QVERIFY(!content.isEmpty());

        content.setDocument(new QString(QStringLiteral("second")));
        QCOMPARE(*content.document(), QStringLiteral("second"));
        // Setting the text that is already there must not destroy it.
        content.setDocument(content.document());
        QCOMPARE(*content.document(), QStringLiteral("second"));

        // Items added to a document content leave the document alone.
        QString* doc = content.document();
        content.addItem({}, new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        QCOMPARE(content.document(), doc);
        // Setting a document drops the tree, but adding an item does not drop the document: both
        // exist side by side until clear() removes them.
        QVERIFY(content.rootItem() != nullptr);

        content.clear();
        QVERIFY(content.document() == nullptr && content.rootItem() == nullptr);
        QVERIFY(content.isEmpty());
    }

    void deepTreeIsDestroyedOnce()
    {
        // Run under AddressSanitizer this fails on any leak or double delete.
        CLogContent* content = new CLogContent(true, QStringLiteral("deep"));
        QStringList path;
        for (int depth = 0; depth < 200; ++depth) {
            // The path grows by one name per pass, so pass 0 fills "level 0" and pass 199 a
            // section 200 levels down.
            path << QStringLiteral("level %1").arg(depth);
            content->addItem(path, new CLogItem(QStringLiteral("item"), QString::number(depth)));
            // Both items have the same name, and the second must be added beside the first instead
            // of replacing it.
            content->addItem(path, new CLogItem(QStringLiteral("item"), QString::number(-depth)));
        }
        // Each level holds its two items and then the next level.
        const CLogItem* node = content->rootItem();
        for (int depth = 0; depth < 200; ++depth) {
            QVERIFY(node && !node->children().isEmpty());
            // In each pass the two items go in before the next level is created, so that level is
            // the last child. After the loop node is "level 199", which has only its items.
            node = node->children().constLast();
            QCOMPARE(node->name(), QStringLiteral("level %1").arg(depth));
        }
        QCOMPARE(childNames(node), QStringList({QStringLiteral("item"), QStringLiteral("item")}));
        QCOMPARE(node->children().constLast()->value(), QStringLiteral("-199"));

        content->setValid(true);
        content->clear();
        QVERIFY(content->isEmpty());
        QVERIFY(content->rootItem() == nullptr);
        // A cleared content can be filled again. This second tree is left in place, so the
        // destructor has to free it, while clear() has already freed the deep one.
        for (int i = 0; i < 100; ++i)
            content->addItem({QStringLiteral("wide")}, new CLogItem(QString::number(i), QString()));
        QCOMPARE(childNames(content->rootItem()), QStringList({QStringLiteral("wide")}));
        QCOMPARE(content->rootItem()->children().constFirst()->children().size(), 100);
        delete content;
    }

    void veryDeepTreeIsDestroyed()
    {
        // Far deeper than the call stack could take one destructor call per level.
        CLogItem* root = new CLogItem();
        CLogItem* node = root;
        // Each pass adds a section and an item and then steps into the section, which gives
        // 2,000,001 nodes with the root.
        for (int depth = 0; depth < 1000000; ++depth) {
            CLogItem* child = new CLogItem(QStringLiteral("s"));
            node->appendChild(child);
            node->appendChild(new CLogItem(QStringLiteral("i"), QStringLiteral("v")));
            node = child;
        }
        // There is nothing to compare: the test passes if this returns without exhausting the
        // stack.
        delete root;
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The moc file is included
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLogContent)
#include "tst_logcontent.moc"
