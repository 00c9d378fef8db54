/*
 * Checks the contract of the preference stores: typed values under string keys, where a read tells
 * apart a failure, an absent key and a value. One parameterised suite runs the shared kind rules
 * against the memory and the file store. The remaining tests cover what is particular to each:
 * failures switched on by request in memory, and for the file its reopening, interrupted writes,
 * damaged or unreadable content and unknown entries. The file tests often close one store and open
 * another on the same path, so that the second answer comes from disk and not from memory.
 */
#include "platform/preferences/file_preference_store.h"
#include "platform/preferences/memory_preference_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

using namespace corvane::platform;

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so a caller comparing
// contents should first check that it has some.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The parent directory must already exist, since QFile does not create it. A failed ASSERT leaves
// only this helper: the test is marked as failed but carries on after the call.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The kind rules hold for every store, so they run against both.
struct StoreMaker {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique.
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const QString& dir)> make;
};

class PreferenceKindRules : public ::testing::TestWithParam<StoreMaker> {
protected:
    // Declared before the store because the store's initialiser uses its path; it is also
    // destroyed after the store, so the directory outlasts its user.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store = GetParam().make(dir.path());
};

// Each of the four keys is read with all four readers, and just the reader of the stored kind may
// succeed. For key "f", readFlag is ok while readText, readReal and readTextList fail.
TEST_P(PreferenceKindRules, ReadingAnotherKindIsAFailureAndTheSameKindReadsBack) {
    ASSERT_TRUE(store->writeText(QStringLiteral("t"), QStringLiteral("hello")));
    ASSERT_TRUE(store->writeFlag(QStringLiteral("f"), false));
    ASSERT_TRUE(store->writeReal(QStringLiteral("r"), 0.5));
    ASSERT_TRUE(store->writeTextList(QStringLiteral("l"), {QStringLiteral("a"), QStringLiteral("b")}));

    struct Row {
        const char* key;
        PreferenceKind kind;
    };
    const Row rows[] = {{"t", PreferenceKind::text},
                        {"f", PreferenceKind::flag},
                        {"r", PreferenceKind::real},
                        {"l", PreferenceKind::textList}};
    for (const Row& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        SCOPED_TRACE(row.key);
        EXPECT_EQ(store->readText(key).ok(), row.kind == PreferenceKind::text);
        EXPECT_EQ(store->readFlag(key).ok(), row.kind == PreferenceKind::flag);
        EXPECT_EQ(store->readReal(key).ok(), row.kind == PreferenceKind::real);
        EXPECT_EQ(store->readTextList(key).ok(), row.kind == PreferenceKind::textList);
    }
    // Two layers are unwrapped here: value() takes the optional out of the result, and the star
    // takes the stored value out of the optional.
    EXPECT_EQ(*store->readText(QStringLiteral("t")).value(), QStringLiteral("hello"));
    EXPECT_EQ(*store->readFlag(QStringLiteral("f")).value(), false);
    EXPECT_EQ(*store->readReal(QStringLiteral("r")).value(), 0.5);
    EXPECT_EQ(*store->readTextList(QStringLiteral("l")).value(), (QStringList{"a", "b"}));
}

// An absent key is a successful read with an empty optional, unlike a key of another kind, which
// is a failure. Removing an absent key also succeeds.
TEST_P(PreferenceKindRules, AbsentKeysReadAsNothingOfAnyKind) {
    EXPECT_FALSE(store->readText(QStringLiteral("x")).value().has_value());
    EXPECT_FALSE(store->readFlag(QStringLiteral("x")).value().has_value());
    EXPECT_FALSE(store->readReal(QStringLiteral("x")).value().has_value());
    EXPECT_FALSE(store->readTextList(QStringLiteral("x")).value().has_value());
    EXPECT_FALSE(store->contains(QStringLiteral("x")).value());
    EXPECT_TRUE(store->remove(QStringLiteral("x")).ok());
}

TEST_P(PreferenceKindRules, AWriteChangesTheKindAndARemoveForgetsTheKey) {
    ASSERT_TRUE(store->writeText(QStringLiteral("k"), QStringLiteral("v")));
    // The new value replaces both content and kind, so the text reader that fitted this key a
    // moment ago now fails.
    ASSERT_TRUE(store->writeFlag(QStringLiteral("k"), true));
    EXPECT_FALSE(store->readText(QStringLiteral("k")).ok());
    EXPECT_TRUE(*store->readFlag(QStringLiteral("k")).value());
    ASSERT_TRUE(store->remove(QStringLiteral("k")));
    EXPECT_FALSE(store->contains(QStringLiteral("k")).value());
    EXPECT_EQ(store->keys().value(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceKindRules,
    ::testing::Values(StoreMaker{"memory", [](const QString&) { return std::make_unique<MemoryPreferenceStore>(); }},
                      StoreMaker{"file",
                                 [](const QString& dir) {
                                     return std::make_unique<FilePreferenceStore>(dir + QStringLiteral("/p.json"));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The switches are independent: one fails reads of a single key, one fails every tested write, and
// one fails reads whatever the key. Each is turned off before the next check that needs a working
// store.
TEST(MemoryPreferenceStore, FailsOnRequestForAllKeysOrOne) {
    MemoryPreferenceStore store;
    ASSERT_TRUE(store.writeFlag(QStringLiteral("a"), true));
    store.setFailReadsOf(QStringLiteral("a"), true);
    EXPECT_FALSE(store.readFlag(QStringLiteral("a")).ok());
    // Key "b" was never written, yet the read is ok: the failure is tied to "a", and absence alone
    // is no failure.
    EXPECT_TRUE(store.readFlag(QStringLiteral("b")).ok());
    store.setFailReadsOf(QStringLiteral("a"), false);
    store.setFailWrites(true);
    EXPECT_FALSE(store.writeFlag(QStringLiteral("a"), false).ok());
    EXPECT_FALSE(store.remove(QStringLiteral("a")).ok());
    EXPECT_TRUE(*store.readFlag(QStringLiteral("a")).value());  // a failed write changes nothing
    store.setFailWrites(false);
    store.setFailReads(true);
    // An absent key would normally read as ok, so the failure here comes from the switch and not
    // from the missing "z".
    EXPECT_FALSE(store.readText(QStringLiteral("z")).ok());
    EXPECT_FALSE(store.keys().ok());
    // The log holds accepted writes only; the refused write and the refused remove left no entry.
    EXPECT_EQ(store.writeLog(), QStringList{QStringLiteral("set a")});
}

class FilePreferenceStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The corvane directory does not exist at first. A store creates it when it writes, but a test
    // that places a file there itself has to make the directory beforehand.
    QString path() const { return dir.path() + QStringLiteral("/corvane/preferences.json"); }
};

TEST_F(FilePreferenceStoreTest, EveryKindSurvivesAReopen) {
    {
        // The inner scope ends this store before the next one opens, so the values below must have
        // come through the file.
        FilePreferenceStore store(path());
        ASSERT_TRUE(store.writeText(QStringLiteral("text_v1"), QStringLiteral("Zimmer \u00e4 · \"q\"")));
        ASSERT_TRUE(store.writeFlag(QStringLiteral("flag_v1"), true));
        ASSERT_TRUE(store.writeReal(QStringLiteral("real_v1"), 340.0));
        // JSON has no number for NaN, so this value survives only if the store writes it in a form
        // of its own.
        ASSERT_TRUE(store.writeReal(QStringLiteral("nan_v1"), std::nan("")));
        ASSERT_TRUE(store.writeTextList(QStringLiteral("list_v1"), {QStringLiteral("b"), QStringLiteral("a")}));
        // An empty list must come back as a present, empty list; were it treated as absent,
        // dereferencing the optional below would be invalid.
        ASSERT_TRUE(store.writeTextList(QStringLiteral("empty_v1"), {}));
    }
    FilePreferenceStore store(path());
    ASSERT_FALSE(store.loadError().has_value());
    EXPECT_EQ(*store.readText(QStringLiteral("text_v1")).value(), QStringLiteral("Zimmer \u00e4 · \"q\""));
    EXPECT_TRUE(*store.readFlag(QStringLiteral("flag_v1")).value());
    EXPECT_EQ(*store.readReal(QStringLiteral("real_v1")).value(), 340.0);  // stays a real, not an integer
    EXPECT_TRUE(std::isnan(*store.readReal(QStringLiteral("nan_v1")).value()));
    EXPECT_EQ(*store.readTextList(QStringLiteral("list_v1")).value(), (QStringList{"b", "a"}));
    EXPECT_EQ(*store.readTextList(QStringLiteral("empty_v1")).value(), QStringList());
}

// Writes half of the new content, then "crashes": the commit never happens.
class CrashingStore : public FilePreferenceStore {
public:
    using FilePreferenceStore::FilePreferenceStore;
    bool crash = false;

protected:
    // Returning false tells the base class that the content is incomplete, so it must not replace
    // the real file. With 80 bytes of content, 40 reach the device before the failure.
    bool _writeContent(QIODevice& out, const QByteArray& content) override {
        if (!crash) return FilePreferenceStore::_writeContent(out, content);
        out.write(content.left(content.size() / 2));
        return false;
    }
};

TEST_F(FilePreferenceStoreTest, ACrashMidWriteKeepsThePreviousFileAndMemory) {
    CrashingStore store(path());
    ASSERT_TRUE(store.writeText(QStringLiteral("device_id_v1"), QStringLiteral("keep-me")));
    const QByteArray before = readAll(path());
    ASSERT_FALSE(before.isEmpty());

    store.crash = true;
    auto failed = store.writeText(QStringLiteral("device_id_v1"), QStringLiteral("lost"));
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().message.isEmpty());
    // The value in memory must match the disk after a failed write, otherwise the running program
    // and the next start would disagree.
    EXPECT_EQ(*store.readText(QStringLiteral("device_id_v1")).value(), QStringLiteral("keep-me"));
    // A remove has to rewrite the file as well, so it fails in the same way and the key stays.
    EXPECT_FALSE(store.remove(QStringLiteral("device_id_v1")).ok());
    EXPECT_EQ(readAll(path()), before);
    // No temporary file is left beside the preferences.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"preferences.json"});

    FilePreferenceStore reopened(path());
    EXPECT_EQ(*reopened.readText(QStringLiteral("device_id_v1")).value(), QStringLiteral("keep-me"));
}

TEST_F(FilePreferenceStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // An entry nested this deep is well-formed JSON, but copying or writing it
    // back would recurse once per level and overflow the stack at every start.
    const int depth = 200000;
    // The first text stops in the middle of an object and cannot be parsed. The second has 200000
    // opening and as many closing brackets, so it is refused for its depth and not for its syntax.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"cut off", "{\"format\":1,\"values\":{\"a\":"},
        {"nested too deep", "{\"format\":1,\"values\":{\"odd_v1\":{\"kind\":\"blob\",\"value\":" +
                                QByteArray(depth, '[') + QByteArray(depth, ']') + "}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = QFileInfo(path()).absolutePath();
        // Each case needs an empty directory: the file set aside by the previous case would
        // otherwise be found too, making the count below 2 instead of 1.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        writeAll(path(), c.text);
        FilePreferenceStore store(path());
        // Damaged content is not a load error, because the bytes are kept under another name and
        // the store can go on empty. A load error is for a file that exists but cannot be read.
        EXPECT_FALSE(store.loadError().has_value());
        EXPECT_EQ(store.keys().value(), QStringList());
        const QStringList aside = QDir(dir).entryList({QStringLiteral("preferences.json.unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(dir + QLatin1Char('/') + aside.first()), c.text);
        EXPECT_TRUE(store.writeFlag(QStringLiteral("a"), true).ok());
    }
}

TEST_F(FilePreferenceStoreTest, AFileThatCannotBeReadFailsEveryOperationAndIsNotOverwritten) {
    QDir().mkpath(path());  // a directory where the file should be: it exists but cannot be read
    FilePreferenceStore store(path());
    ASSERT_TRUE(store.loadError().has_value());
    EXPECT_FALSE(store.readFlag(QStringLiteral("a")).ok());
    EXPECT_FALSE(store.keys().ok());
    // Writing is refused as well: the store does not know what the file holds, and saving its
    // empty view would destroy that content.
    EXPECT_FALSE(store.writeFlag(QStringLiteral("a"), true).ok());
    EXPECT_FALSE(store.remove(QStringLiteral("a")).ok());
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(FilePreferenceStoreTest, AWriteThatCannotReachTheDiskReportsAFailureAndChangesNothing) {
    // A regular file stands where the parent directory would have to be, so no directory or file
    // can be created below it.
    writeAll(dir.path() + QStringLiteral("/blocker"), "x");
    FilePreferenceStore store(dir.path() + QStringLiteral("/blocker/preferences.json"));
    auto status = store.writeFlag(QStringLiteral("a"), true);
    EXPECT_FALSE(status.ok());
    // Reading still works, since the preferences file is merely absent; the flag that failed to
    // reach the disk must not show up in memory.
    EXPECT_FALSE(store.contains(QStringLiteral("a")).value());
}

TEST_F(FilePreferenceStoreTest, EntriesOfAnUnknownKindAreKeptButCannotBeRead) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeAll(path(),
             R"({"format":1,"values":{"odd_v1":{"kind":"blob","value":[1,2]},"ok_v1":{"kind":"flag","value":true}}})");
    {
        FilePreferenceStore store(path());
        EXPECT_FALSE(store.read(QStringLiteral("odd_v1")).ok());
        EXPECT_TRUE(*store.readFlag(QStringLiteral("ok_v1")).value());
        EXPECT_TRUE(store.keys().value().contains(QStringLiteral("odd_v1")));
        // This write saves the whole set again, which is the moment an entry the store cannot
        // interpret could be lost. The "blob" check on the raw file shows that it was carried
        // over.
        ASSERT_TRUE(store.writeText(QStringLiteral("new_v1"), QStringLiteral("n")));
    }
    EXPECT_TRUE(readAll(path()).contains("\"blob\""));
    FilePreferenceStore store(path());
    // Removal needs the key only, not a readable kind, so an unknown entry can still be deleted.
    ASSERT_TRUE(store.remove(QStringLiteral("odd_v1")));
    EXPECT_FALSE(readAll(path()).contains("\"blob\""));
    EXPECT_EQ(*store.readText(QStringLiteral("new_v1")).value(), QStringLiteral("n"));
}

TEST_F(FilePreferenceStoreTest, LeftoversOfAnEarlierCrashDoNotDisturbLoading) {
    {
        FilePreferenceStore store(path());
        ASSERT_TRUE(store.writeFlag(QStringLiteral("a"), true));
    }
    // The name mimics a temporary file with a random suffix beside the real one, holding cut-off
    // JSON; loading must look at the exact preferences name only.
    writeAll(QFileInfo(path()).absolutePath() + QStringLiteral("/preferences.json.AbCdEf"), "{\"format\":1,\"val");
    FilePreferenceStore store(path());
    EXPECT_TRUE(*store.readFlag(QStringLiteral("a")).value());
}

}  // namespace
