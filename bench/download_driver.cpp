// Drives one download for bench/jobs/download.sh, or serves a folder on the
// loopback address for it.
//   download_driver serve FOLDER      prints the port, serves until killed
//   download_driver get URL OUT SIZE  one download through TDownloadThread
#include <httplib.h>

#include <QCoreApplication>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "download/download_thread.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "serve") {
    httplib::Server server;
    if (!server.set_mount_point("/", argv[2])) return 2;
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
  }
  if (argc != 5 || std::string(argv[1]) != "get") {
    std::fprintf(stderr, "usage: download_driver serve FOLDER | get URL OUT SIZE\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  QObject ui;
  tasks::TDVDItem row;
  row.Downloading = true;
  int repaints = 0;
  std::shared_ptr<download::TDownloadThread> thread;
  download::DownloadHooks hooks;
  hooks.Ui = &ui;
  // The program's own loop runs the row updates, as the window's does; the
  // last one ends it.
  hooks.Repaint = [&] {
    ++repaints;
    if (thread && thread->Finished()) app.quit();
  };
  download::TDownloadThread::Request r;
  r.Item = &row;
  r.Expected = std::atoll(argv[4]);
  r.Page = "http://page.example/";
  r.Target = argv[3];
  r.Link = argv[2];
  // Without a profile the finished file is probed but stays a download.
  thread = download::TDownloadThread::Start(r, hooks);
  app.exec();
  const bool failed = row.DownloadStatus == download::kDownloadFailed;
  std::fprintf(stderr, "status: %s, repaints: %d\n", row.DownloadStatus.c_str(), repaints);
  return failed ? 1 : 0;
}
