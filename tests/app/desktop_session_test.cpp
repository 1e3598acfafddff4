// The program's news on the desktop's buses, against a private bus that the
// test starts and services of its own that record what they are sent.
#include "app/desktop_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// A session bus of the test's own, ended with the test.
class PrivateBus {
 public:
  // The daemon prints its address and then its process id, one line each, and the reads below rely
  // on that order. They block until it has printed, so the bus can be used once the constructor
  // returns. On failure the address stays empty and Up() is false.
  PrivateBus() {
    pipe_ = ::popen("exec dbus-daemon --session --nofork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!pipe_) return;
    char line[512] = {};
    if (std::fgets(line, sizeof line, pipe_)) address_ = QString::fromUtf8(line).trimmed();
    if (std::fgets(line, sizeof line, pipe_)) pid_ = std::atoi(line);
  }
  // The order matters: the connections go first, then the daemon is told to stop, and only then
  // does pclose wait for it. Without the signal that wait would not end, as the daemon runs in the
  // foreground.
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_) ::pclose(pipe_);
  }
  // Qt keeps connections by name, so two names give two separate connections to the same bus, and
  // the test can play both the desktop and the program in one process.
  QDBusConnection Connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }
  bool Up() const { return !address_.isEmpty(); }

 private:
  FILE* pipe_ = nullptr;
  pid_t pid_ = 0;
  QString address_;
  QStringList names_;
};

// Plays the notification service. Each Notify is answered with the fixed id 41, which the test
// later sends back in ActionInvoked; summaries pile up, while only the latest actions are kept.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList summaries;
  QStringList actions;
 public slots:
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
              const QStringList& action_list, const QVariantMap&, int) {
    summaries << summary;
    actions = action_list;
    return 41;
  }
};

// Plays the login manager. The lock it hands out is one end of a socket pair, so the caller
// closing its end can be seen as end of stream on the kept end.
class FakeLogin : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  QStringList calls;
  int kept = -1;  // our end of the lock the caller holds
  ~FakeLogin() override {
    if (kept >= 0) ::close(kept);
  }
  // True once the caller has closed its end: the lock is released.
  bool Released() const {
    pollfd p{kept, POLLIN, 0};
    char c;
    // A recv of 0 bytes means end of stream, which comes only when every copy of the other end is
    // closed. Neither call waits, so a lock still held gives false at once.
    return kept >= 0 && ::poll(&p, 1, 0) == 1 && ::recv(kept, &c, 1, MSG_DONTWAIT) == 0;
  }
 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    calls << what + "|" + who + "|" + why + "|" + mode;
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    // A new lock replaces the kept end, so Released() speaks of the latest Inhibit only.
    if (kept >= 0) ::close(kept);
    kept = pair[0];
    QDBusUnixFileDescriptor handed(pair[1]);  // duplicates it
    ::close(pair[1]);
    return handed;
  }
};

// Launcher progress is a broadcast signal and not a call, so this object is connected to it
// instead of being registered as a service.
class LauncherRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QVariantMap> updates;
 public slots:
  void Update(const QString& uri, const QVariantMap& properties) {
    if (uri == "application://quintara.desktop") updates << properties;
  }
};

TEST(DesktopSession, NoticeInhibitorAndLauncherReachTheirServices) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
  QDBusConnection services = bus.Connect("services");
  FakeNotifications notifications;
  FakeLogin login;
  LauncherRecorder launcher;
  // Each object is registered before its service name is claimed, so a caller that finds the name
  // also finds the object.
  ASSERT_TRUE(services.registerObject("/org/freedesktop/Notifications", &notifications,
                                      QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(services.registerService("org.freedesktop.Notifications"));
  ASSERT_TRUE(services.registerObject("/org/freedesktop/login1", &login, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(services.registerService("org.freedesktop.login1"));
  ASSERT_TRUE(services.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &launcher,
                               SLOT(Update(QString, QVariantMap))));

  QDBusConnection program = bus.Connect("program");
  app::DesktopSession desktop(program, program);
  QSignalSpy open(&desktop, &app::DesktopSession::OpenFolderRequested);

  desktop.SetConverting(true);
  // The fake answers from this same thread, so the wait must run the event loop for the lock to
  // arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.Inhibiting(); }, 5000));
  EXPECT_EQ(login.calls, QStringList{"sleep|Quintara|Converting videos|block"});
  // The download starts before the conversion stops, so there is work throughout and the first
  // lock must last. The short pause gives a wrong release or a second Inhibit time to show.
  desktop.SetDownloading(true);
  desktop.SetConverting(false);
  QTest::qWait(50);
  EXPECT_TRUE(desktop.Inhibiting()) << "a running download keeps the machine awake";
  EXPECT_EQ(login.calls.size(), 1) << "one lock for all the work";
  EXPECT_FALSE(login.Released());

  desktop.SetProgress(0.421);
  desktop.SetProgress(0.4249);  // the same whole per cent: not sent again
  desktop.SetProgress(0.5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.updates.size() >= 2; }, 5000));
  EXPECT_DOUBLE_EQ(launcher.updates[0]["progress"].toDouble(), 0.42);
  EXPECT_TRUE(launcher.updates[0]["progress-visible"].toBool());
  // Had 0.4249 been sent as well, a second 0.42 would stand at this index.
  EXPECT_DOUBLE_EQ(launcher.updates[1]["progress"].toDouble(), 0.5);

  desktop.SetDownloading(false);
  desktop.SetConverting(true);
  // Conversion is the only work left here, and no SetConverting(false) follows: the end of the
  // batch must itself give up the lock.
  desktop.BatchEnded(3, 1, "/videos/out", /*window_active=*/true);
  EXPECT_FALSE(desktop.Inhibiting());
  EXPECT_TRUE(QTest::qWaitFor([&] { return login.Released(); }, 5000)) << "the lock is given back";
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.updates.size() >= 3; }, 5000));
  EXPECT_FALSE(launcher.updates[2]["progress-visible"].toBool());
  // A notice that must not come cannot be waited for, so a fixed pause gives it the chance to
  // appear.
  QTest::qWait(100);
  EXPECT_TRUE(notifications.summaries.isEmpty()) << "the user is looking at the window";

  // The same batch again with only the window flag changed, so the notice can depend on nothing
  // else.
  desktop.BatchEnded(3, 1, "/videos/out", /*window_active=*/false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.summaries.isEmpty(); }, 5000));
  EXPECT_EQ(notifications.summaries, QStringList{"3 tasks finished, 1 failed"});
  // Actions come as pairs of key and label; the key is what ActionInvoked carries when the button
  // is pressed.
  EXPECT_EQ(notifications.actions, (QStringList{"open-folder", "Open folder"}));
  QTest::qWait(100);  // the id comes back
  QDBusMessage invoked = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                    "org.freedesktop.Notifications", "ActionInvoked");
  invoked << uint(41) << QString("open-folder");
  services.send(invoked);
  // The invoked signal names no folder, so the path must have been remembered from BatchEnded.
  ASSERT_TRUE(open.wait(5000));
  EXPECT_EQ(open[0][0].toString(), "/videos/out");
}

// Connecting to a socket that does not exist gives a connection that is not connected. Each call
// must still return, and no lock may be reported.
TEST(DesktopSession, WithoutABusEverythingIsQuietlyOff) {
  QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none");
  app::DesktopSession desktop(none, none);
  desktop.SetConverting(true);
  desktop.SetProgress(0.5);
  desktop.BatchEnded(1, 0, "/x", false);
  EXPECT_FALSE(desktop.Inhibiting());
  QDBusConnection::disconnectFromBus("none");
}

// Only a count of 1 takes the singular, so 0 reads "0 tasks", and the failed part is left out when
// nothing failed.
TEST(DesktopSession, SummaryCountsTheBatch) {
  EXPECT_EQ(app::DesktopSession::BatchSummary(1, 0), "1 task finished");
  EXPECT_EQ(app::DesktopSession::BatchSummary(3, 1), "3 tasks finished, 1 failed");
  EXPECT_EQ(app::DesktopSession::BatchSummary(0, 2), "0 tasks finished, 2 failed");
}

}  // namespace

#include "desktop_session_test.moc"
