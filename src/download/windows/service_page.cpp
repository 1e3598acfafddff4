/*
 * Builds a browser page on the caller's profile, which must outlive it.
 */
#include "download/windows/service_page.h"

namespace download {

ServicePage::ServicePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

}  // namespace download
