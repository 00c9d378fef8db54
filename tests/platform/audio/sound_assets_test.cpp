// Every sound the application can ask for is where the program looks, decodes through the
// media backend and sounds as intended: alerts audible at one loudness, starting and ending
// quietly, each id of a family its own; the emergency alarm long, loopable and far louder
// than any alert (so also than one at full alert volume), and so is the alarm tone the
// program carries for a missing alarm file; the probe silent. Checked beside the built
// program and in an installed copy.

#include "models/core/sound_ids.h"
#include "platform/audio/alarm_tone.h"
#include "platform/audio/pcm_sound.h"
#include "platform/audio/sound_folders.h"
#include "services/alerts/audio_primer.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_alerts.h"
#include "support/runner_process.h"
#include "support/sound_decoding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>

using corvane::models::SoundPack;
using corvane::testing::DecodedSound;
using corvane::testing::decodeSounds;

namespace {

enum class Kind { alert, emergency, probe };

struct Asset {
    QString name;
    Kind kind;
    QString family;  // alerts only
};

// What the code asks for: each pack's ids, the emergency alarm and the audio probe.
std::vector<Asset> assetsTheCodeAsksFor() {
    std::vector<Asset> assets;
    for (const auto& [pack, family] : {std::pair{SoundPack::classic, "classic"}, std::pair{SoundPack::spa, "spa"}})
        for (int id = 1; id <= 15; ++id)
            assets.push_back({corvane::models::alertAssetFor(pack, id), Kind::alert, QString::fromLatin1(family)});
    assets.push_back({corvane::services::IncomingAlerts::kEmergencySound, Kind::emergency, {}});
    assets.push_back({corvane::services::AudioPrimer::kProbeAsset, Kind::probe, {}});
    return assets;
}

double decibels(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

// How much louder (loudest 400 ms) the alarm is than the loudest alert at least: an alert at
// full volume against the alarm, which always plays at full volume.
constexpr double kAlarmMarginDb = 8.0;

// The built-in alarm's samples, as a decoded file would give them.
DecodedSound toneAsHeard() {
    const corvane::platform::PcmSound tone = corvane::platform::alarmTone();
    DecodedSound heard;
    heard.sampleRate = tone.sampleRate;
    const auto* samples = reinterpret_cast<const qint16*>(tone.samples.constData());
    const qsizetype count = tone.samples.size() / qsizetype(sizeof(qint16));
    for (qsizetype i = 0; i < count; ++i) heard.samples.push_back(float(samples[i]) / 32767.0f);
    return heard;
}

// Finds every asset through the lookup of a program in `programDir`, expects it under
// `expectedFolder`, decodes it and checks what it sounds like.
std::map<QString, DecodedSound> checkSoundsOfProgram(const QString& programDir, const QString& expectedFolder) {
    const QStringList folders = corvane::platform::soundFolders(programDir);
    const std::vector<Asset> assets = assetsTheCodeAsksFor();
    QStringList paths;
    for (const Asset& asset : assets) {
        const QString path = corvane::platform::locateSoundAsset(folders, asset.name);
        EXPECT_EQ(path.toStdString(), QDir(expectedFolder).filePath(asset.name).toStdString())
            << folders.join(u' ').toStdString();
        paths.append(path);
    }
    std::vector<DecodedSound> sounds = decodeSounds(paths);
    // The program's own alarm, as its player hands it to the output.
    std::vector<Asset> checked = assets;
    checked.push_back({QStringLiteral("(built-in alarm tone)"), Kind::emergency, {}});
    sounds.push_back(toneAsHeard());
    std::map<QString, DecodedSound> decoded;
    std::vector<double> loudness;
    std::map<QString, double> alarms;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        const Asset& asset = checked[i];
        DecodedSound& sound = sounds[i];
        SCOPED_TRACE(asset.name.toStdString());
        EXPECT_EQ(sound.error.toStdString(), "");
        if (!sound.error.isEmpty()) continue;
        const double seconds = sound.seconds();
        switch (asset.kind) {
            case Kind::alert:
                EXPECT_GE(seconds, 0.4);
                EXPECT_LE(seconds, 2.01);
                break;
            case Kind::emergency:
                EXPECT_GE(seconds, 2.5);
                EXPECT_LE(seconds, 8.0);
                break;
            case Kind::probe:
                EXPECT_GT(seconds, 0.1);
                EXPECT_LE(seconds, 1.0);
                break;
        }
        if (asset.kind == Kind::probe) {
            EXPECT_LT(sound.peak(), 0.001f);
        } else {
            EXPECT_GT(sound.peak(), 0.1f);
            EXPECT_LT(sound.peak(), 0.95f) << "too close to full scale";
            // A click is a sound that starts or stops with a jump from silence; the alarm's
            // ends also meet when it loops. Attacks swell over a few milliseconds.
            EXPECT_LT(sound.peak(0.0, 0.00025), 0.05f) << "starts with a click";
            EXPECT_LT(sound.peak(seconds - 0.00025), 0.05f) << "ends with a click";
            const double db = decibels(sound.loudestRms(0.4));
            if (asset.kind == Kind::alert) loudness.push_back(db);
            if (asset.kind == Kind::emergency) alarms[asset.name] = db;
        }
        decoded.emplace(asset.name, std::move(sound));
    }
    if (!loudness.empty()) {
        const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
        EXPECT_LE(*loudest - *quietest, 3.0) << "the alerts are not levelled to one loudness";
        EXPECT_EQ(alarms.size(), 2u) << "an alarm did not decode";
        for (const auto& [name, db] : alarms)
            EXPECT_GE(db - *loudest, kAlarmMarginDb)
                << name.toStdString() << " at " << db << " dB is not clearly above the loudest alert at " << *loudest;
    }
    return decoded;
}

// Two decodings are one sound when they are as long and differ by far less than they hold.
bool soundAlike(const DecodedSound& a, const DecodedSound& b) {
    if (std::abs(a.seconds() - b.seconds()) > 0.01) return false;
    const std::size_t n = std::min(a.samples.size(), b.samples.size());
    double difference = 0.0, energy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        difference += double(a.samples[i] - b.samples[i]) * (a.samples[i] - b.samples[i]);
        energy += double(a.samples[i]) * a.samples[i];
    }
    return difference < 0.01 * energy;
}

TEST(SoundAssetsTest, EverySoundIsBesideTheBuiltProgramAndEachIdOfAFamilyIsItsOwn) {
    const QString programDir = QStringLiteral(CORVANE_BIN_DIR);
    const std::map<QString, DecodedSound> decoded = checkSoundsOfProgram(programDir, programDir);
    const std::vector<Asset> assets = assetsTheCodeAsksFor();
    for (std::size_t i = 0; i < assets.size(); ++i) {
        for (std::size_t j = i + 1; j < assets.size(); ++j) {
            if (assets[i].kind != Kind::alert || assets[i].family != assets[j].family) continue;
            const auto a = decoded.find(assets[i].name);
            const auto b = decoded.find(assets[j].name);
            if (a == decoded.end() || b == decoded.end()) continue;
            EXPECT_FALSE(soundAlike(a->second, b->second))
                << assets[i].name.toStdString() << " sounds like " << assets[j].name.toStdString();
        }
    }
}

TEST(SoundAssetsTest, AnInstalledCopyRunsAndFindsItsSounds) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(CORVANE_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QDir root(prefix.path());
    const QString programDir = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QFileInfo(QDir(programDir).filePath(QStringLiteral("corvane"))).isExecutable());
    // Nothing of the application lies beside the installed program.
    EXPECT_FALSE(QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("libcorvane_app.so"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("sounds"))));
    checkSoundsOfProgram(programDir, root.filePath(QStringLiteral("share/corvane")));

    // The desktop entry starts the installed program and names an icon that is installed.
    QFile entry(root.filePath(QStringLiteral("share/applications/corvane.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=corvane\n"));
    EXPECT_TRUE(text.contains("\nIcon=corvane\n"));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/corvane.svg"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("share/icons/hicolor/256x256/apps/corvane.png"))));

    // The installed runner loads its library and shows its first frame.
    QProcess runner;
    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(corvane::testing::startRunnerToFirstFrame(
        runner, QDir(programDir).filePath(QStringLiteral("corvane")), output));
    EXPECT_FALSE(output.contains("could not load")) << output.toStdString();
    runner.terminate();
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAll().toStdString();
}

}  // namespace
