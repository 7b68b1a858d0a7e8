/*
 * Shows the view in a page confined to its own scheme and connects it to the bridge. The
 * constructor installs the scheme handler and attaches the channel before it loads the index page,
 * which needs both. A close asked for by the page takes the same path through the guard as one by
 * the user.
 */
#include "host/shell/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "host/shell/asset_scheme.h"
#include "host/shell/web_bridge.h"
#include "host/startup/app_config.h"

namespace lumra::host {

bool ViewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (url.scheme() == kAssetScheme) return true;
    const QString scheme = url.scheme();
    const bool external = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
    // Only a clicked link in the main frame reaches the browser; a redirect or a frame's link is
    // just refused.
    if (external && type == NavigationTypeLinkClicked && isMainFrame) QDesktopServices::openUrl(url);
    return false;
}

// With no page handed back, a request for a new window or tab opens nothing.
QWebEnginePage* ViewPage::createWindow(WebWindowType) { return nullptr; }

MainWindow::MainWindow(WebBridge& bridge) {
    setObjectName(config::kMainWindowLabel);
    setWindowTitle(config::kMainWindowTitle);
    resize(config::kMainWindowWidth, config::kMainWindowHeight);
    setMinimumSize(config::kMainWindowMinWidth, config::kMainWindowMinHeight);

    auto* profile = QWebEngineProfile::defaultProfile();
    // The default profile is shared across the process, so the handler is installed once and owned
    // by it.
    if (!profile->urlSchemeHandler(kAssetScheme)) profile->installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(profile));

    auto* view = new QWebEngineView(this);
    auto* page = new ViewPage(profile, view);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("lumraBridge"), &bridge);
    page->setWebChannel(channel);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    view->setPage(page);
    setCentralWidget(view);
    view->setUrl(QUrl(QString(kAssetOrigin) + "/index.html"));
}

void MainWindow::setCloseGuard(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // Without a guard the window closes at once.
    if (mayClose_ && !mayClose_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace lumra::host
