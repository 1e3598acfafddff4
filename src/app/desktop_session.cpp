/*
 * Passes the program's state to desktop services over D-Bus without making the UI thread wait for
 * a reply. The converting and downloading flags feed one decision, UpdateInhibitor, which takes or
 * drops a single logind lock. Progress goes out as launcher signals, and the end of a batch clears
 * progress and the converting flag before a notification is considered. Replies arrive later
 * through the event loop, so their handlers work with the state as it is by then.
 */
#include "app/desktop_session.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QVariantMap>
#include <cmath>

namespace app {
namespace {

const char* kNotifications = "org.freedesktop.Notifications";
const char* kNotificationsPath = "/org/freedesktop/Notifications";
const char* kOpenFolderAction = "open-folder";

// Answers from a desktop service come quickly or not at all; the window
// never waits long for one.
constexpr int kCallTimeoutMs = 1500;

}  // namespace

DesktopSession::DesktopSession(QDBusConnection session, QDBusConnection system, QString desktop_id,
                               QObject* parent)
    : QObject(parent),
      session_(std::move(session)),
      system_(std::move(system)),
      app_uri_("application://" + desktop_id) {
  // The slot is matched by its text: its argument types must stay those of the D-Bus signal, a
  // uint id and a string action key, or clicks are not delivered.
  if (session_.isConnected())
    session_.connect(kNotifications, kNotificationsPath, kNotifications, "ActionInvoked", this,
                     SLOT(OnAction(uint, QString)));
}

// Hides the launcher's progress at exit. The sleep lock needs no call, because the descriptor
// member closes itself.
DesktopSession::~DesktopSession() { SetProgress(-1); }

void DesktopSession::SetConverting(bool on) {
  converting_ = on;
  UpdateInhibitor();
}

void DesktopSession::SetDownloading(bool on) {
  downloading_ = on;
  UpdateInhibitor();
}

void DesktopSession::UpdateInhibitor() {
  const bool want = converting_ || downloading_;
  if (!want) {
    // Closing the descriptor is what ends logind's inhibitor.
    inhibitor_ = QDBusUnixFileDescriptor();
    return;
  }
  // One lock covers both kinds of work: nothing is requested while one is held or a request is
  // still on its way.
  if (inhibitor_.isValid() || inhibit_pending_ || !system_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                     "org.freedesktop.login1.Manager", "Inhibit");
  call << QString("sleep") << QString("Quintara") << QString("Converting videos") << QString("block");
  inhibit_pending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    inhibit_pending_ = false;
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
    w->deleteLater();
    // The work may have ended while logind answered: then the lock goes at once.
    if (reply.isValid() && (converting_ || downloading_)) inhibitor_ = reply.value();
  });
}

void DesktopSession::SetProgress(double fraction) {
  if (!session_.isConnected()) return;
  const bool visible = fraction >= 0;
  // Rounds to hundredths: 0.329 and 0.334 both become 0.33, so the second sends nothing. Negative
  // input becomes -1; the member starts at -2, which equals neither, so the first call on a
  // connected bus sends.
  const double shown = visible ? std::round(std::min(fraction, 1.0) * 100) / 100 : -1;
  if (shown == shown_progress_) return;  // whole per cents only: docks redraw on every signal
  shown_progress_ = shown;
  QDBusMessage signal = QDBusMessage::createSignal("/com/canonical/unity/launcherentry/quintara",
                                                   "com.canonical.Unity.LauncherEntry", "Update");
  QVariantMap properties{{"progress-visible", visible}};
  if (visible) properties["progress"] = shown;
  signal << app_uri_ << properties;
  session_.send(signal);
}

QString DesktopSession::BatchSummary(int finished, int failed) {
  QString text = QString::number(finished) + (finished == 1 ? " task finished" : " tasks finished");
  if (failed > 0) text += ", " + QString::number(failed) + " failed";
  return text;
}

void DesktopSession::BatchEnded(int finished, int failed, const QString& folder, bool window_active) {
  // Both are cleared before the early return, so they end with the batch even when no notice is
  // shown. A running download still keeps the lock.
  SetProgress(-1);
  SetConverting(false);
  if (window_active || !session_.isConnected()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kNotifications, kNotificationsPath, kNotifications, "Notify");
  const QStringList actions{kOpenFolderAction, "Open folder"};
  // The last id is passed along so that a new notice replaces the previous one; 0 asks for a fresh
  // one. The closing -1 leaves the display time to the service.
  call << QString("Quintara") << notification_ << QString("quintara") << BatchSummary(finished, failed)
       << QString() << actions << QVariantMap{{"desktop-entry", QString("quintara")}} << -1;
  notified_folder_ = folder;
  // Sent without waiting: the id comes back when the service answers.
  auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<uint> reply = *w;
    if (reply.isValid()) notification_ = reply.value();
    w->deleteLater();
  });
}

void DesktopSession::OnAction(uint id, const QString& action) {
  // The signal also reports clicks on other programs' notices, hence the id check; 0 means no id
  // has come back yet.
  if (id == 0 || id != notification_ || action != kOpenFolderAction) return;
  emit OpenFolderRequested(notified_folder_);
}

}  // namespace app
