#pragma once

// The load server program as a process of its own, on a free local port or a socket it is
// handed: its registry folder and settings file are the test's, and its address is known
// once it says it listens. Header-only, for the tests that run the program itself.

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace kivtest {

class LoadServerProcess
{
public:
    struct Options
    {
        QString locale;       // LC_ALL of the process, the environment's when empty
        QString display;      // an X display it is started on; none: no display at all
        int handedSocket = -1; // a listening socket handed over as the service manager does
    };

    // program: the KivLoadServer executable.
    LoadServerProcess(const QString &program, const QString &registryDir, const QString &locale = {})
        : LoadServerProcess(program, registryDir, Options{locale})
    {
    }

    LoadServerProcess(const QString &program, const QString &registryDir, const Options &options)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KIV_REGISTRY_DIR"), registryDir);
        env.insert(QStringLiteral("KIV_LOADSERVER_SETTINGS"), QDir(registryDir).filePath(QStringLiteral("KivLoadServer.secret")));
        if (!options.locale.isEmpty())
            env.insert(QStringLiteral("LC_ALL"), options.locale);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (options.display.isEmpty()) {
            env.remove(QStringLiteral("DISPLAY"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("DISPLAY"), options.display);
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        if (options.handedSocket >= 0) {
            // The socket as descriptor 3, and LISTEN_PID naming the program's own process:
            // the shell's, which exec keeps.
            const int socket = options.handedSocket;
            m_process.setChildProcessModifier([socket] {
                if (socket == 3)
                    ::fcntl(3, F_SETFD, 0);
                else
                    ::dup2(socket, 3);
            });
            m_process.setProgram(QStringLiteral("/bin/sh"));
            m_process.setArguments({QStringLiteral("-c"), QStringLiteral("LISTEN_FDS=1 LISTEN_PID=$$ exec \"$0\""), program});
        } else {
            m_process.setProgram(program);
        }
        m_process.start();
    }
    ~LoadServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    LoadServerProcess(const LoadServerProcess &) = delete;
    LoadServerProcess &operator=(const LoadServerProcess &) = delete;

    // The address it listens on, once it says so; empty when it ends first.
    QUrl waitListening()
    {
        static const QRegularExpression listening(QStringLiteral("listening on ([0-9.]+):([0-9]+)"));
        const QDeadlineTimer deadline(60000);
        QByteArray out;
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(int(deadline.remainingTime()));
            out += m_process.readAllStandardOutput();
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(out));
            if (m.hasMatch())
                return QUrl(QStringLiteral("http://%1:%2").arg(m.captured(1), m.captured(2)));
        }
        qWarning("KivLoadServer: %s %s", out.constData(), m_process.readAllStandardError().constData());
        return {};
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // What it wrote to its error stream so far.
    QByteArray errorOutput() { return m_process.readAllStandardError(); }
    // Waits for it to end by itself: its exit code, or -1 when it still runs after the wait;
    // what it wrote to its standard error goes to errors.
    int waitEnded(QByteArray *errors = nullptr, int waitMs = 60000)
    {
        const bool ended = m_process.waitForFinished(waitMs);
        if (errors)
            *errors = m_process.readAllStandardError();
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
};

} // namespace kivtest
