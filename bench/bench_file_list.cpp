// SPDX-License-Identifier: GPL-3.0-or-later
// Listing speed: 10,000 audio files (WAV, MP3 and OGG in turn, in 100 folders) dropped
// on the list as one folder, from the drop until the scan has listed them all, against
// ffprobe reading the duration of the same files one at a time.
#include "bench_timing.h"
#include "filelist/file_list.h"
#include "filelist/folder_scan.h"
#include "filelist/scan_dialog.h"
#include "test_audio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr int fileCount = 10000;
constexpr int folderCount = 100;
// ffprobe takes tens of milliseconds a file; a sample taken evenly across the set
// gives its rate without a quarter of an hour of waiting.
constexpr int ffprobeSample = 300;

// Three 30-second stereo sources, each hard-linked under many names: 10,000 distinct
// paths without gigabytes on disk.
std::vector<fs::path> makeFiles(const fs::path& root) {
    const fs::path sources[] = {root / "source.wav", root / "source.mp3", root / "source.ogg"};
    testing_support::writeTone(sources[0], 30, 44100, 2, 440, 0.3, testing_support::Format::wav);
    testing_support::writeTone(sources[1], 30, 44100, 2, 440, 0.3, testing_support::Format::mp3);
    testing_support::writeTone(sources[2], 30, 44100, 2, 440, 0.3, testing_support::Format::ogg);
    std::vector<fs::path> files;
    const fs::path dropped = root / "dropped";
    for (int i = 0; i < fileCount; ++i) {
        const fs::path folder = dropped / ("album" + std::to_string(i % folderCount));
        fs::create_directories(folder);
        const fs::path& source = sources[i % 3];
        files.push_back(folder / ("track" + std::to_string(i) + source.extension().string()));
        fs::create_hard_link(source, files.back());
    }
    return files;
}

// Seconds from the drop of `folder` until every file is listed.
double listOnce(const fs::path& folder) {
    filelist::ScanDialog dialog {QPixmap(32, 32)};
    QWidget window;
    auto* list = new filelist::FileList(&window);
    list->resize(960, 326);
    filelist::FolderScan scan(*list, dialog, window);
    QObject::connect(list, &filelist::FileList::foldersDropped, &scan, &filelist::FolderScan::schedule);
    window.show();
    QSignalSpy finished(&scan, &filelist::FolderScan::finished);
    QElapsedTimer clock;
    clock.start();
    list->addDropped({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
    finished.wait(600000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (list->topLevelItemCount() != fileCount)
        std::printf("warning: %d rows listed, %d expected\n", list->topLevelItemCount(), fileCount);
    return seconds;
}

// A drop of every file itself (no folder): the time the drop handler holds the window,
// and the longest the window then waits for its event loop until every row is listed.
void dropFilesOnce(const std::vector<fs::path>& files) {
    QWidget window;
    auto* list = new filelist::FileList(&window);
    window.show();
    QList<QUrl> urls;
    for (const fs::path& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    QElapsedTimer clock;
    clock.start();
    list->addDropped(urls);
    const double handlerMs = clock.nsecsElapsed() / 1e6;
    // A 5 ms timer that notes how late it fires: the longest the window went unserved.
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
    tick.start(5);
    QSignalSpy finished(list, &filelist::FileList::addingFinished);
    finished.wait(600000);
    std::printf("drop of %zu file URLs: the handler takes %.0f ms, then the window waits at most %lld ms at a time; "
                "all listed after %.2f s\n",
                files.size(), handlerMs, static_cast<long long>(longestGapMs), clock.nsecsElapsed() / 1e9);
}

double ffprobeFilesPerSecond(const QString& ffprobe, const std::vector<fs::path>& files) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < ffprobeSample; ++i) {
        QProcess probe;
        probe.start(ffprobe,
                    {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                     QString::fromStdString(files[i * (fileCount / ffprobeSample)].string())});
        probe.waitForFinished(-1);
    }
    return ffprobeSample / (clock.nsecsElapsed() / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::printLoadAverage();
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const std::vector<fs::path> files = makeFiles(root);

    listOnce(root / "dropped");  // warms the page cache for both sides
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(listOnce(root / "dropped"));
    std::sort(runs.begin(), runs.end());
    const double oursPerSecond = fileCount / runs[1];
    std::printf("list a dropped folder of %d files (WAV/MP3/OGG, 30 s each): %.2f s, %.0f files/s (median of 3)\n",
                fileCount, runs[1], oursPerSecond);

    dropFilesOnce(files);

    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) {
        std::printf("ffprobe not found: no comparison\n");
        return 0;
    }
    const double ffprobePerSecond = ffprobeFilesPerSecond(ffprobe, files);
    std::printf("ffprobe, one process per file (%d of the files): %.0f files/s\n", ffprobeSample, ffprobePerSecond);
    std::printf("ratio: %.1fx\n", oursPerSecond / ffprobePerSecond);
    return 0;
}
