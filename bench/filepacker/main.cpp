// Packing throughput of the file packer: a generated file is packed into a stream
// file and the rate is set against reading the same file to nowhere, which bounds it.
// Peak memory is the process's largest resident set so far (getrusage).
// Usage: bench_filepacker [size in MB, default 100] [packet sizes..., default 200 4096 65536]
#include "KivFilePacker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

bool writeInput(const QString &path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    quint32 seed = 12345;
    for (qint64 mb = 0; mb < megabytes; ++mb) {
        for (char &c : chunk) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// What cat does: read in blocks and throw them away.
double readSeconds(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    static char buffer[128 * 1024];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    return timer.nsecsElapsed() / 1e9;
}

double catSeconds(const QString &path)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cat.start(QStringLiteral("cat"), {path});
    if (!cat.waitForFinished(-1) || cat.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

double packSeconds(const QString &input, const QString &output, int packetSize)
{
    ClearCommands();
    SetPacketsSize(packetSize);
    SetOutputXmlStreamFile(output.toUtf8().constData());
    SetCommandLoadFile("flash", input.toUtf8().constData());
    // The packer's own progress lines would mix with the figures.
    std::fflush(stdout);
    const int console = ::dup(1);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    QElapsedTimer timer;
    timer.start();
    const bool ok = ExecuteCommands(true);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::fflush(stdout);
    ::dup2(console, 1);
    ::close(console);
    ::close(devNull);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const qint64 megabytes = args.isEmpty() ? 100 : args.first().toLongLong();
    QList<int> packetSizes;
    for (const QString &arg : args.mid(1))
        packetSizes << arg.toInt();
    if (packetSizes.isEmpty())
        packetSizes = {200, 4096, 65536};

    QTemporaryDir dir;
    const QString input = dir.filePath("input.bin");
    const QString output = dir.filePath("stream.xml");
    if (!dir.isValid() || megabytes < 1 || !writeInput(input, megabytes)) {
        std::fprintf(stderr, "bench_filepacker: cannot write the input file in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("input: %lld MB, peak memory after writing it: %ld MB\n", megabytes, peakMegabytes());

    readSeconds(input);     // warm the page cache, as the packer will find it
    const double read = readSeconds(input);
    const double cat = catSeconds(input);
    std::printf("read to /dev/null:        %8.1f MB/s\n", megabytes / read);
    if (cat > 0)
        std::printf("cat to /dev/null:         %8.1f MB/s (with starting the process)\n", megabytes / cat);
    for (int packetSize : packetSizes) {
        const double pack = packSeconds(input, output, packetSize);
        if (pack < 0) {
            std::fprintf(stderr, "bench_filepacker: packing with packets of %d bytes failed\n", packetSize);
            return 1;
        }
        std::printf("pack, packets of %6d: %8.1f MB/s (%3.0f%% of reading), stream %lld MB, peak memory %ld MB\n",
                    packetSize, megabytes / pack, 100.0 * read / pack, QFile(output).size() >> 20, peakMegabytes());
    }
    return 0;
}
