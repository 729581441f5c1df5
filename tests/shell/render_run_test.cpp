// SPDX-License-Identifier: GPL-3.0-or-later
// RENDER through the window: the checks' messages in order, the progress dialog during
// a run, Cancel with and without deletion, Cancel after "DONE !", the merge, and every
// setting on the controls reaching the run and the window's presets.
#include "support/placement_controls.h"
#include "support/shell_fixture.h"
#include "support/written_files.h"

#include "every_setting.h"
#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include "audio/audio.h"
#include "batch/progress_dialog.h"
#include "batch/render_command.h"
#include "batch/run_thread.h"
#include "cli/merge_run.h"
#include "engine/stored_settings_reader.h"
#include "filelist/file_list.h"
#include "shell/component_names.h"
#include "shell/quit_on_signals.h"
#include "shell/widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

using shell::MainControl;
using testing_support::RecordingDialogs;
using testing_support::settled;
using testing_support::ShellFixture;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

// A window with `count` listed tones ("s0.wav", ...), the first `checked` checked, a
// watermark and the outputs going to "out" inside `dir`.
struct RenderSetup {
    RenderSetup(ShellFixture& f, const TempDir& dir, int count, int checked, double seconds = 1)
        : RenderSetup(f, dir, std::vector<double>(static_cast<std::size_t>(count), seconds), checked) { }
    // The same with tones of their own lengths.
    RenderSetup(ShellFixture& f, const TempDir& dir, const std::vector<double>& lengths, int checked) : f(f) {
        QVERIFY(testing_support::writeTone(dir / "wm.wav", 0.5, 44100, 2, 1000));
        QStringList paths;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const fs::path path = dir / ("s" + std::to_string(i) + ".wav");
            QVERIFY(testing_support::writeTone(path, lengths[i]));
            paths << qpath(path);
        }
        f.mainWindow().show();
        f.find<QComboBox>(MainControl::watermarkFileBox)->setCurrentText(qpath(dir / "wm.wav"));
        f.find<QCheckBox>(MainControl::sameDirCheck)->setChecked(false);
        f.find<QComboBox>(MainControl::outputDirBox)->setCurrentText(qpath(dir / "out"));
        list = f.find<filelist::FileList>(MainControl::fileList);
        list->addFiles(paths);
        QVERIFY(settled(*list));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, i < checked ? Qt::Checked : Qt::Unchecked);
        f.mainWindow().renderCommand().setWorkers(1);
    }
    template <typename Widget> Widget* dialogChild(shell::ProgressControl role) {
        return dialog().findChild<Widget*>(shell::objectNameOf(role));
    }
    batch::ProgressDialog& dialog() { return f.program().progressDialog(); }
    void render() { f.find<QPushButton>(MainControl::renderButton)->click(); }
    bool done() {
        return QTest::qWaitFor(
            [&] { return dialogChild<QPushButton>(shell::ProgressControl::doneButton)->isEnabled(); }, 20000);
    }

    ShellFixture& f;
    filelist::FileList* list = nullptr;
};

// The file a worker renders and its blocks so far, as the worker itself sees them.
thread_local QString workerFile;
thread_local int workerBlocks = 0;

// Holds the run's one worker in file `file` (counted from 1) until `released`; `holding`
// turns true once it waits there.
struct HoldInFile {
    HoldInFile(batch::RenderCommand& command, int file) {
        // Without a context object this runs on the worker, as the file begins.
        QObject::connect(&command.run(), &batch::RunThread::fileBegun,
                         [this](int n, int, const QString&) { begun = n; });
        command.run().setBlockObserver([this, file](int) {
            while (begun.load() == file && !released.load()) {
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    std::atomic<int> begun {0};
    std::atomic<bool> holding {false};
    std::atomic<bool> released {false};
};

// Sets every control to what `s` holds.
void showOnControls(ShellFixture& f, const engine::RenderSettings& s) {
    const auto check = [&](MainControl role, bool on) { f.find<QCheckBox>(role)->setChecked(on); };
    const auto pick = [&](MainControl role, const std::string& item) {
        auto* box = f.find<QComboBox>(role);
        box->setCurrentIndex(box->findText(QString::fromStdString(item)));
    };
    check(MainControl::insertAtCheck, s.insertWatermark);
    f.find<QSpinBox>(MainControl::insertAtSpin)->setValue(s.insertAt);
    check(MainControl::repeatCheck, s.repeat);
    f.find<QSpinBox>(MainControl::repeatSpin)->setValue(s.repeatInterval);
    check(MainControl::keepLengthCheck, s.keepLength);
    f.find<QSlider>(MainControl::volumeSlider)->setValue(s.volume);
    f.find<QSlider>(MainControl::panSlider)->setValue(s.pan);
    check(MainControl::randomPanCheck, s.randomPan);
    f.find<QComboBox>(MainControl::watermarkFileBox)->setCurrentText(QString::fromStdString(s.watermarkFile));
    f.find<shell::RadioGroup>(MainControl::formatGroup)->setItemIndex(static_cast<int>(s.outputFormat));
    f.find<QComboBox>(MainControl::channelsBox)->setCurrentIndex(s.channelsIndex);
    pick(MainControl::sampleRateBox, s.sampleRateText);
    pick(MainControl::mp3BitrateBox, s.mp3BitrateText);
    pick(MainControl::oggQualityBox, s.oggQualityText);
    f.find<QLineEdit>(MainControl::suffixBox)->setText(QString::fromStdString(s.suffix));
    check(MainControl::sameDirCheck, s.sameDirectory);
    f.find<QComboBox>(MainControl::outputDirBox)->setCurrentText(QString::fromStdString(s.outputDirectory));
    check(MainControl::folderPerFileCheck, s.folderPerFile);
    check(MainControl::mergeCheck, s.merge);
    f.find<QSpinBox>(MainControl::mergeGapSpin)->setValue(s.mergeGap);
    check(MainControl::copyTagsCheck, s.copyTags);
    check(MainControl::limitPeaksCheck, s.limitCeiling.has_value());
    if (s.limitCeiling) f.find<QDoubleSpinBox>(MainControl::limitCeilingSpin)->setValue(*s.limitCeiling);
    check(MainControl::matchTagLevelCheck, s.tagLevel.has_value());
    if (s.tagLevel) f.find<QDoubleSpinBox>(MainControl::tagLevelSpin)->setValue(*s.tagLevel);
    // The placement dialog's settings, as the user sets them: after the tag level, which
    // offers the level per copy.
    QVERIFY(testing_support::openPlacementDialog(f));
    testing_support::setPlacementControls(f, s);
    testing_support::acceptPlacement(f);
}

// "got {...}, expected {...}" for a failed comparison.
std::string comparison(const engine::RenderSettings& got, const engine::RenderSettings& expected) {
    std::ostringstream text;
    text << "got ";
    engine::PrintTo(got, &text);
    text << "\nexpected ";
    engine::PrintTo(expected, &text);
    return text.str();
}

}  // namespace

class RenderRunTest : public QObject {
    Q_OBJECT
private slots:
    // The preview plays on SDL's dummy output.
    void initTestCase() { QVERIFY(audio::init(44100)); }
    void cleanupTestCase() { audio::shutdown(); }
    void checksShowTheirMessagesInOrder();
    void processingCountsTheCheckedFiles();
    void cancelCleansUpAfterTheRunStops();
    void cancelKeepsWhatEveryWorkerWasWriting();
    void cancelledRunStillSaysWhatFailed();
    void cancelAfterDoneAndTwoCancels();
    void stopSignalEndsTheRunAndTheProgram();
    void mergeOnlyThroughTheWindow();
    void everySettingReachesTheRunAndThePreset();
    void severalWorkersShowTheWholeRun();
    void vanishedFilesGiveOneSummary();
    void skipsAndNotesAreInTheSummary();
    void renderedFilesGivenAgainRenderTheirSources();
};

void RenderRunTest::checksShowTheirMessagesInOrder() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 2, 0);
    auto* suffix = f.find<QLineEdit>(MainControl::suffixBox);
    auto* previewTimer = f.find<QTimer>(MainControl::previewTimer);
    QTest::mouseClick(f.find<QWidget>(MainControl::playStopPicture), Qt::LeftButton);
    QVERIFY(previewTimer->isActive());

    // A rejected run has still stopped the preview.
    setup.render();
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::message), QStringList {"No files selected for processing"});
    QVERIFY(!setup.dialog().isVisible());
    QVERIFY(f.mainWindow().isEnabled());
    QVERIFY(!previewTimer->isActive());

    f.dialogs.clear();
    suffix->clear();
    f.find<QPushButton>(MainControl::clearListButton)->click();
    setup.render();
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::message),
             (QStringList {R"(Output file suffix field can't be empty, using default: "_WATERMARKED")",
                           "No files in the list"}));
    QCOMPARE(suffix->text(), QStringLiteral("_WATERMARKED"));
    // The missing output folder was made (its parent exists) and remembered.
    QVERIFY(fs::is_directory(dir / "out"));
    auto* outputDirBox = f.find<QComboBox>(MainControl::outputDirBox);
    QVERIFY(outputDirBox->findText(qpath(dir / "out")) >= 0);
    QVERIFY(!setup.dialog().isVisible());
}

void RenderRunTest::processingCountsTheCheckedFiles() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 10, 0, 2);
    for (const int row : {1, 4, 8})
        setup.list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    auto* processing = setup.dialogChild<QLabel>(shell::ProgressControl::processingLabel);
    auto* overall = setup.dialogChild<QProgressBar>(shell::ProgressControl::overallBar);
    QStringList seen;
    QObject::connect(overall, &QProgressBar::valueChanged,
                     [&](int value) { seen << processing->text() + " " + QString::number(value); });

    setup.render();
    QVERIFY(setup.dialog().isVisible());
    QVERIFY(!f.mainWindow().isEnabled());
    // Only Cancel and "DONE !" end it: a close from the window manager is refused.
    QVERIFY(!setup.dialog().close());
    QVERIFY(setup.dialog().isVisible());
    QVERIFY(setup.done());
    QCOMPARE(seen, (QStringList {"Processing: 1 of 3 33", "Processing: 2 of 3 67", "Processing: 3 of 3 100"}));
    // Nothing to say: no summary, no box.
    QVERIFY(!setup.dialog().summaryShown());
    QVERIFY(f.dialogs.shown().isEmpty());
    for (const char* name : {"s1", "s4", "s8"})
        QVERIFY(fs::exists(dir / "out" / (std::string(name) + "_WATERMARKED.wav")));
    QVERIFY(!fs::exists(dir / "out/s0_WATERMARKED.wav"));

    // "DONE !" closes the dialog and deletes nothing.
    QTest::mouseClick(setup.dialogChild<QPushButton>(shell::ProgressControl::doneButton), Qt::LeftButton);
    QVERIFY(!setup.dialog().isVisible());
    QVERIFY(f.mainWindow().isEnabled());
    QVERIFY(fs::exists(dir / "out/s8_WATERMARKED.wav"));
}

// Cancel during the third of five: with deletion on, the two outputs go, counting down
// 20, 0, and the unfinished third leaves nothing; with it off, they stay, the third cut
// short where it stopped and said to be so. The dialog closes and the window takes input
// again.
void RenderRunTest::cancelCleansUpAfterTheRunStops() {
    for (const bool deleteFiles : {true, false}) {
        TempDir dir;
        ShellFixture f;
        RenderSetup setup(f, dir, 5, 5, 2);
        batch::RenderCommand& command = f.mainWindow().renderCommand();
        // The worker waits in file 3 until the test has clicked Cancel.
        HoldInFile hold(command, 3);
        auto* overall = setup.dialogChild<QProgressBar>(shell::ProgressControl::overallBar);
        setup.render();
        QTRY_COMPARE_WITH_TIMEOUT(overall->value(), 60, 20000);
        setup.dialogChild<QCheckBox>(shell::ProgressControl::deleteOnCancelCheck)->setChecked(deleteFiles);
        QList<int> countdown;
        QObject::connect(overall, &QProgressBar::valueChanged, [&](int value) { countdown << value; });
        QSignalSpy closed(&command, &batch::RenderCommand::closed);
        QTest::mouseClick(setup.dialogChild<QPushButton>(shell::ProgressControl::cancelButton), Qt::LeftButton);
        hold.released = true;
        QVERIFY(closed.wait(20000));
        QVERIFY(!setup.dialog().isVisible());
        QVERIFY(f.mainWindow().isEnabled());
        QVERIFY(!setup.dialogChild<QPushButton>(shell::ProgressControl::doneButton)->isEnabled());
        int left = 0;
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            (void)entry;
            ++left;
        }
        if (deleteFiles) {
            QCOMPARE(countdown, (QList<int> {20, 0}));
            QCOMPARE(left, 0);
            QVERIFY(f.dialogs.texts(RecordingDialogs::Kind::message).isEmpty());
        } else {
            QVERIFY(countdown.isEmpty());
            QCOMPARE(left, 3);  // the two outputs and the third as far as it got
            QCOMPARE(testing_support::readBack(dir / "out/s2_WATERMARKED.wav").frames, 2500);
            QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::message),
                     QStringList {"1 file(s) cut short by Cancel were kept as far as they were rendered:\n"
                                  + qpath(dir / "out/s2_WATERMARKED.wav") + ": cut short at 0.1 s"});
        }
        QVERIFY(!fs::exists(dir / "out/s3_WATERMARKED.wav"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(fs::exists(dir / ("s" + std::to_string(i) + ".wav")));
    }
}

// Cancel while two workers write long files, "delete new files on cancel" off: each file
// stays complete at its name, as long as the blocks its worker wrote (one MP3 frame either
// way). With the box on, nothing is left, not even a temporary.
void RenderRunTest::cancelKeepsWhatEveryWorkerWasWriting() {
    const struct {
        int format;  // index in the format group
        const char* extension;
        double tolerance;  // frames
    } formats[] = {{0, "wav", 0}, {1, "mp3", 1152}};
    for (const auto& format : formats) {
        for (const bool deleteFiles : {false, true}) {
            const QString row = QStringLiteral("%1, %2").arg(format.extension, deleteFiles ? "deleted" : "kept");
            TempDir dir;
            ShellFixture f;
            RenderSetup setup(f, dir, 2, 2, 20);
            f.find<shell::RadioGroup>(MainControl::formatGroup)->setItemIndex(format.format);
            batch::RenderCommand& command = f.mainWindow().renderCommand();
            command.setWorkers(2);
            // Each worker writes its own number of blocks, then waits for the test's Cancel.
            const int targets[2] = {30, 60};
            int blocks[2] = {};  // each counted by its own worker only
            std::atomic<int> arrived {0};
            std::atomic<bool> released {false};
            command.run().setBlockObserver([&](int slot) {
                if (++blocks[slot] != targets[slot]) return;
                ++arrived;
                while (!released.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            f.dialogs.clear();
            setup.render();
            QTRY_COMPARE_WITH_TIMEOUT(arrived.load(), 2, 20000);
            setup.dialogChild<QCheckBox>(shell::ProgressControl::deleteOnCancelCheck)->setChecked(deleteFiles);
            QSignalSpy closed(&command, &batch::RenderCommand::closed);
            QTest::mouseClick(setup.dialogChild<QPushButton>(shell::ProgressControl::cancelButton), Qt::LeftButton);
            released = true;
            QVERIFY2(closed.wait(20000), qPrintable(row));
            std::vector<long long> lengths;
            for (const auto& entry : fs::directory_iterator(dir / "out")) {
                const testing_support::ReadBack back = testing_support::readBack(entry.path());
                QVERIFY2(back.ok, qPrintable(row));
                lengths.push_back(back.frames);
            }
            std::sort(lengths.begin(), lengths.end());
            if (deleteFiles) {
                QVERIFY2(lengths.empty(), qPrintable(row));
                continue;
            }
            QCOMPARE(lengths.size(), 2u);
            for (int i = 0; i < 2; ++i)
                QVERIFY2(std::abs(static_cast<double>(lengths[i] - targets[i] * 2500)) <= format.tolerance,
                         qPrintable(row + QStringLiteral(": %1 frames").arg(lengths[i])));
            const QStringList messages = f.dialogs.texts(RecordingDialogs::Kind::message);
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].startsWith("2 file(s) cut short by Cancel were kept"));
            for (int i = 0; i < 2; ++i)
                QVERIFY(fs::exists(dir / ("out/s" + std::to_string(i) + "_WATERMARKED." + format.extension)));
        }
    }
}

// Cancel in the third of three files after the second failed, new files kept: the run
// ends without its summary, so the one box after the Cancel says what failed before it.
void RenderRunTest::cancelledRunStillSaysWhatFailed() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 3, 3, 2);
    QVERIFY(fs::remove(dir / "s1.wav"));
    batch::RenderCommand& command = f.mainWindow().renderCommand();
    HoldInFile hold(command, 3);
    f.dialogs.clear();
    setup.render();
    QTRY_VERIFY_WITH_TIMEOUT(hold.holding.load(), 20000);
    setup.dialogChild<QCheckBox>(shell::ProgressControl::deleteOnCancelCheck)->setChecked(false);
    QSignalSpy closed(&command, &batch::RenderCommand::closed);
    QTest::mouseClick(setup.dialogChild<QPushButton>(shell::ProgressControl::cancelButton), Qt::LeftButton);
    hold.released = true;
    QVERIFY(closed.wait(20000));
    QCOMPARE(f.dialogs.shown().size(), 1);
    const QString said = f.dialogs.texts(RecordingDialogs::Kind::message).value(0);
    QVERIFY2(said.contains("\n\nBefore Cancel: 1 rendered, 0 skipped, 1 failed\nFailed:\n  " + qpath(dir / "s1.wav")
                           + ": Can't Load File! ("),
             qPrintable(said));
    QVERIFY(said.startsWith("1 file(s) cut short by Cancel were kept"));
}

// Cancel after "DONE !" deletes the finished run only when the user confirms: No (or a
// closed box) keeps every output byte for byte; Yes cleans up once for two clicks.
void RenderRunTest::cancelAfterDoneAndTwoCancels() {
    using Answer = shell::Dialogs::Answer;
    for (const Answer answer : {Answer::no, Answer::yes}) {
        TempDir dir;
        ShellFixture f;
        RenderSetup setup(f, dir, 2, 2);
        batch::RenderCommand& command = f.mainWindow().renderCommand();
        setup.render();
        QVERIFY(setup.done());
        const QString outputs[] = {qpath(dir / "out/s0_WATERMARKED.wav"), qpath(dir / "out/s1_WATERMARKED.wav")};
        const QByteArray before[] = {testing_support::fileBytes(outputs[0]), testing_support::fileBytes(outputs[1])};
        QVERIFY(!before[0].isEmpty() && !before[1].isEmpty());

        f.dialogs.clear();
        f.dialogs.setNextAnswer(answer);
        QSignalSpy closed(&command, &batch::RenderCommand::closed);
        QSignalSpy due(&setup.dialog(), &batch::ProgressDialog::cleanUpDue);
        auto* cancel = setup.dialogChild<QPushButton>(shell::ProgressControl::cancelButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(closed.wait(5000));
        QTest::qWait(400);
        QCOMPARE(due.count(), 1);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::question),
                 QStringList {QStringLiteral("Delete the 2 files this run made?")});
        for (int i = 0; i < 2; ++i) {
            if (answer == Answer::yes)
                QVERIFY(!QFile::exists(outputs[i]));
            else
                QCOMPARE(testing_support::fileBytes(outputs[i]), before[i]);
        }
        QVERIFY(!setup.dialog().isVisible());
        QVERIFY(f.mainWindow().isEnabled());

        // The next run starts with deletion chosen again.
        setup.dialogChild<QCheckBox>(shell::ProgressControl::deleteOnCancelCheck)->setChecked(false);
        setup.render();
        QVERIFY(setup.dialogChild<QCheckBox>(shell::ProgressControl::deleteOnCancelCheck)->isChecked());
        QVERIFY(setup.done());
    }
}

// SIGTERM in the middle of the second of three long files: the run stops as on the
// command line (the first output stays whole, nothing of the second is left, the third
// never starts), the dialog closes with the window and the program's run() returns.
void RenderRunTest::stopSignalEndsTheRunAndTheProgram() {
    const struct {
        bool folderPerFile;
        std::set<std::string> left;  // under "out" once the program has ended
    } cases[] = {
        {false, {"s0_WATERMARKED.wav"}},
        {true, {"s0", "s0/s0.wav", "s0/s0_WATERMARKED.wav"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ShellFixture f;
        RenderSetup setup(f, dir, 3, 3, 20);
        f.find<QCheckBox>(MainControl::folderPerFileCheck)->setChecked(c.folderPerFile);
        std::vector<QByteArray> sources;
        for (int i = 0; i < 3; ++i)
            sources.push_back(testing_support::fileBytes(qpath(dir / ("s" + std::to_string(i) + ".wav"))));
        batch::RenderCommand& command = f.mainWindow().renderCommand();
        // The worker holds in file 2 until the window has taken the signal's close.
        HoldInFile hold(command, 2);
        shell::QuitOnSignals quitOnSignals(f.mainWindow());
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!hold.holding.load()) return;
            poll.stop();
            ::raise(SIGTERM);
            // Released once the close has cancelled the run, from the event loop.
            QTimer::singleShot(50, [&] { hold.released = true; });
        });
        QTimer::singleShot(0, [&] {
            setup.render();
            poll.start(5);
        });
        QCOMPARE(f.program().run(), 0);
        QVERIFY(hold.released.load());
        QVERIFY(!f.mainWindow().isVisible());
        QVERIFY(!setup.dialog().isVisible());
        QVERIFY(!command.isRunning());

        std::set<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "out"))
            left.insert(fs::relative(entry.path(), dir / "out").string());
        std::string leftText = "left: ";
        for (const std::string& name : left)
            leftText += name + " ";
        QVERIFY2(left == c.left, leftText.c_str());
        const fs::path output = dir / (c.folderPerFile ? "out/s0/s0_WATERMARKED.wav" : "out/s0_WATERMARKED.wav");
        QCOMPARE(testing_support::readBack(output).frames, testing_support::readBack(dir / "s0.wav").frames);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testing_support::fileBytes(qpath(dir / ("s" + std::to_string(i) + ".wav"))), sources[i]);
    }
}

void RenderRunTest::mergeOnlyThroughTheWindow() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 2, 2, 2);
    f.find<QCheckBox>(MainControl::mergeCheck)->setChecked(true);
    f.find<QCheckBox>(MainControl::insertAtCheck)->setChecked(false);
    // An earlier product under the suffix's name is no business of the merge.
    fs::create_directories(dir / "out");
    const std::vector<std::byte> earlier {std::byte {'w'}};
    testing_support::writeBytes(dir / "out/s0_WATERMARKED.wav", earlier);
    setup.render();
    QVERIFY(setup.done());
    QCOMPARE(testing_support::readBytes(dir / "out/s0_WATERMARKED.wav"), earlier);
    QVERIFY(setup.dialogChild<QLabel>(shell::ProgressControl::mergingLabel)->isVisible());
    QCOMPARE(setup.dialogChild<QLabel>(shell::ProgressControl::processingLabel)->text(),
             QStringLiteral("Processing: 2 of 2"));
    const auto merged = testing_support::readBack(dir / "out/s0_MERGED.wav");
    QVERIFY(merged.ok);
    QVERIFY(std::abs(merged.seconds() - (2 + 1 + 2 + 2)) < 0.01);

    // The command line's merge of the same files with the same settings gives the same bytes.
    const std::string out = dir / "cli", wm = dir / "wm.wav", s0 = dir / "s0.wav", s1 = dir / "s1.wav";
    const char* argv[] = {"sonoglyph-cli",  "-w", wm.c_str(), "-o",      out.c_str(), "--merge", "1",
                          "--no-watermark", "-q", s0.c_str(), s1.c_str()};
    cli::ParseResult parsed = cli::parseOptions(static_cast<int>(std::size(argv)), argv);
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    cli::Console console(stderr, true, false);
    const std::atomic<int> noSignal {0};
    QCOMPARE(cli::runMerge(std::move(parsed.options), console, noSignal), 0);
    QCOMPARE(testing_support::readBytes(dir / "cli/s0_MERGED.wav"),
             testing_support::readBytes(dir / "out/s0_MERGED.wav"));
}

// Every setting changed from its default on the controls: the run renders with exactly
// those, and a preset the window saves gives the command line's reader all it stores.
void RenderRunTest::everySettingReachesTheRunAndThePreset() {
    using enginetest::Carrier;
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 2, 2);
    const auto rows = enginetest::settingChanges((dir / "wm.wav").string(), (dir / "out").string());
    const engine::RenderSettings onControls = enginetest::changedSettings(rows);
    showOnControls(f, onControls);
    const engine::RenderSettings fromControls = f.mainWindow().settingsFromControls();
    QVERIFY2(fromControls == onControls, comparison(fromControls, onControls).c_str());

    const QString preset = f.folder() + QStringLiteral("presets/every.wp");
    f.dialogs.setNextFileName(preset);
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    const engine::StoredSettingsRead read = engine::readStoredSettings(preset.toStdString());
    QVERIFY(read.report.skipped.empty());
    const engine::RenderSettings stored
        = enginetest::changedSettings(rows, [](Carrier c) { return c == Carrier::window; });
    QVERIFY2(read.settings == stored, comparison(read.settings, stored).c_str());

    setup.render();
    QVERIFY(setup.done());
    const engine::RenderSettings& run = f.mainWindow().renderCommand().run().settings();
    QVERIFY2(run == onControls, comparison(run, onControls).c_str());
}

// A long file first and two short ones at two workers, each worker held at chosen blocks:
// "Processing" counts the files finished, the overall bar the seconds rendered on both
// workers over all there are, and the file bar and paths follow the file that will finish
// last, the long one, even while the short ones begin and end beside it.
void RenderRunTest::severalWorkersShowTheWholeRun() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, std::vector<double> {20, 2, 2}, 3);
    batch::RenderCommand& command = f.mainWindow().renderCommand();
    command.setWorkers(2);
    const QString sources[] = {qpath(dir / "s0.wav"), qpath(dir / "s1.wav"), qpath(dir / "s2.wav")};
    // Stage 1: the long file held at its 40th block, the first short one at its 5th; stage 2:
    // the first short one goes on, the second is held at its 5th; stage 3: the long file goes
    // on to its 100th; stage 4: everything goes on.
    std::atomic<int> stage {1};
    const auto held = [&](const QString& file, int block) {
        const int at = stage.load();
        if (file == sources[0]) return at < 4 && block == (at < 3 ? 40 : 100);
        if (file == sources[1]) return at == 1 && block == 5;
        return at == 2 && block == 5;
    };
    // Without a context object this runs on the worker, as its file begins.
    QObject::connect(&command.run(), &batch::RunThread::fileBegun, [](int, int, const QString& source) {
        workerFile = source;
        workerBlocks = 0;
    });
    command.run().setBlockObserver([&](int) {
        ++workerBlocks;
        while (held(workerFile, workerBlocks))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto* processing = setup.dialogChild<QLabel>(shell::ProgressControl::processingLabel);
    auto* overall = setup.dialogChild<QProgressBar>(shell::ProgressControl::overallBar);
    auto* fileBar = setup.dialogChild<QProgressBar>(shell::ProgressControl::fileBar);
    auto* source = setup.dialogChild<QLabel>(shell::ProgressControl::sourceLabel);
    auto* destination = setup.dialogChild<QLabel>(shell::ProgressControl::destinationLabel);
    const auto shown = [&] {
        return QStringList {processing->text(), QString::number(overall->value()), QString::number(fileBar->value()),
                            source->text(), destination->text()};
    };
    const auto expected = [&](int finished, int overallPercent, int filePercent) {
        return QStringList {QStringLiteral("Processing: %1 of 3").arg(finished), QString::number(overallPercent),
                            QString::number(filePercent), sources[0], qpath(dir / "out/s0_WATERMARKED.wav")};
    };
    // A block is 2500 frames at 44100 Hz; a worker held at block k has rendered k - 1.
    const auto seconds = [](int blocks) { return blocks * 2500 / 44100.0; };
    const auto percent = [](double part, double whole) { return static_cast<int>(std::nearbyint(100 * part / whole)); };

    setup.render();
    // 39 blocks of the long file and 4 of a short one, of 24 s.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), expected(0, percent(seconds(39) + seconds(4), 24), percent(seconds(39), 20)),
                              20000);
    stage = 2;
    // The first short file has ended, the second has begun beside the long one.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), expected(1, percent(seconds(39) + 2 + seconds(4), 24), percent(seconds(39), 20)),
                              20000);
    stage = 3;
    // Both short files have ended: the long one goes on alone.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), expected(2, percent(seconds(99) + 4, 24), percent(seconds(99), 20)), 20000);
    stage = 4;
    QVERIFY(setup.done());
    QCOMPARE(processing->text(), QStringLiteral("Processing: 3 of 3"));
    QCOMPARE(overall->value(), 100);
    QVERIFY(!setup.dialog().summaryShown());
    for (int i = 0; i < 3; ++i)
        QVERIFY(testing_support::readBack(dir / ("out/s" + std::to_string(i) + "_WATERMARKED.wav")).ok);
}

// Six listed files deleted before RENDER, at two workers: the run goes on without a box
// and ends in one summary naming each of the six and why. "Open output folder" opens the
// output folder; "Render the failed again" renders just those six with the same settings,
// the two that are back now rendered and the four still missing said again.
void RenderRunTest::vanishedFilesGiveOneSummary() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 8, 8, 2);
    f.mainWindow().renderCommand().setWorkers(2);
    const auto source = [&](int i) { return dir / ("s" + std::to_string(i) + ".wav"); };
    const auto output = [&](int i) { return dir / ("out/s" + std::to_string(i) + "_WATERMARKED.wav"); };
    const int vanished[] = {1, 2, 3, 5, 6, 7};
    for (const int i : vanished)
        QVERIFY(fs::remove(source(i)));
    f.dialogs.clear();
    setup.render();
    QVERIFY(setup.done());
    QCOMPARE(f.dialogs.shown().size(), 0);
    batch::ProgressDialog& dialog = setup.dialog();
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.summaryShown());
    QCOMPARE(dialog.summaryCounts->text(), QStringLiteral("2 rendered, 0 skipped, 6 failed"));
    QStringList lines = dialog.summaryList->toPlainText().split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("Failed:"));
    for (int k = 0; k < 6; ++k)
        QVERIFY2(lines[k + 1].startsWith("  " + qpath(source(vanished[k])) + ": Can't Load File! ("),
                 qPrintable(lines[k + 1]));
    QVERIFY(dialog.renderFailedButton->isEnabled());

    QTest::mouseClick(dialog.openFolderButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::openedFolder), QStringList {qpath(dir / "out")});

    for (const int i : {2, 6})
        QVERIFY(testing_support::writeTone(source(i), 2));
    const auto firstWritten = fs::last_write_time(output(0));
    f.dialogs.clear();
    QTest::mouseClick(dialog.renderFailedButton, Qt::LeftButton);
    QVERIFY(!dialog.summaryShown());
    QVERIFY(setup.done());
    QCOMPARE(f.dialogs.shown().size(), 0);
    QCOMPARE(dialog.summaryCounts->text(), QStringLiteral("2 rendered, 0 skipped, 4 failed"));
    lines = dialog.summaryList->toPlainText().split('\n');
    QCOMPARE(lines.size(), 5);
    for (int k = 0; k < 4; ++k)
        QVERIFY2(lines[k + 1].startsWith("  " + qpath(source(std::array {1, 3, 5, 7}[k])) + ": "),
                 qPrintable(lines[k + 1]));
    for (const int i : {2, 6})
        QVERIFY(testing_support::readBack(output(i)).ok);
    QCOMPARE(fs::last_write_time(output(0)), firstWritten);

    QTest::mouseClick(setup.dialogChild<QPushButton>(shell::ProgressControl::doneButton), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(f.mainWindow().isEnabled());
}

// Sources too short for the first copy still render as ever, and a second source whose
// output the first already writes is passed over: the summary says each, under its file,
// where a box per file or pair used to be; no second try is offered as nothing failed.
void RenderRunTest::skipsAndNotesAreInTheSummary() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 3, 3, 0.6);
    fs::create_directories(dir / "again");
    QVERIFY(testing_support::writeTone(dir / "again/s0.wav", 0.6));
    setup.list->addFiles(QStringList {qpath(dir / "again/s0.wav")});
    QVERIFY(settled(*setup.list));
    QTreeWidgetItem* again = setup.list->topLevelItem(3);
    QVERIFY(again);
    again->setCheckState(0, Qt::Checked);
    f.find<QSpinBox>(MainControl::insertAtSpin)->setValue(1);
    const auto sourceBytes = testing_support::readBytes(dir / "s1.wav");
    f.dialogs.clear();
    setup.render();
    QVERIFY(setup.done());
    QCOMPARE(f.dialogs.shown().size(), 0);
    batch::ProgressDialog& dialog = setup.dialog();
    QCOMPARE(dialog.summaryCounts->text(), QStringLiteral("3 rendered, 1 skipped, 0 failed"));
    const QStringList lines = dialog.summaryList->toPlainText().split('\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("Skipped:"));
    QVERIFY2(lines[1].startsWith("  " + qpath(dir / "again/s0.wav") + ": "), qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(qpath(dir / "s0.wav")), qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("Notes:"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lines[i + 3],
                 "  " + qpath(dir / ("s" + std::to_string(i) + ".wav"))
                     + ": no watermark copy fits (0.6 s, first copy at 1 s)");
    QVERIFY(!dialog.renderFailedButton->isEnabled());
    for (int i = 0; i < 3; ++i)
        QVERIFY(testing_support::readBack(dir / ("out/s" + std::to_string(i) + "_WATERMARKED.wav")).ok);
    QCOMPARE(testing_support::readBytes(dir / "s1.wav"), sourceBytes);
}

// The outputs of a first run, listed again beside their sources (a rendered folder dropped
// again), are passed over with one line each, and their sources render anew: no output of
// an output.
void RenderRunTest::renderedFilesGivenAgainRenderTheirSources() {
    TempDir dir;
    ShellFixture f;
    RenderSetup setup(f, dir, 2, 2);
    f.find<QCheckBox>(MainControl::sameDirCheck)->setChecked(true);
    setup.render();
    QVERIFY(setup.done());
    setup.dialog().doneButton->click();
    const fs::path earlier = dir / "s0_WATERMARKED.wav";
    QVERIFY(testing_support::readBack(earlier).ok);
    std::filesystem::resize_file(earlier, 100);  // proves the second run writes it anew

    setup.list->addFiles(QStringList {qpath(earlier), qpath(dir / "s1_WATERMARKED.wav")});
    QVERIFY(settled(*setup.list));
    for (int i = 0; i < setup.list->topLevelItemCount(); ++i)
        setup.list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    f.dialogs.clear();
    setup.render();
    QVERIFY(setup.done());
    // One line each in the run's summary, and no box.
    QVERIFY(f.dialogs.shown().isEmpty());
    const QString shown = setup.dialog().summaryList->toPlainText();
    for (const char* name : {"s0", "s1"})
        QVERIFY2(shown.contains("\n  " + qpath(dir / (std::string(name) + "_WATERMARKED.wav"))
                                + ": it is the output of " + qpath(dir / (std::string(name) + ".wav"))
                                + " from an earlier run"),
                 qPrintable(shown));
    QVERIFY(testing_support::readBack(earlier).ok);
    QVERIFY(!fs::exists(dir / "s0_WATERMARKED_WATERMARKED.wav"));
    QVERIFY(!fs::exists(dir / "s1_WATERMARKED_WATERMARKED.wav"));
}

QTEST_MAIN(RenderRunTest)
#include "render_run_test.moc"
