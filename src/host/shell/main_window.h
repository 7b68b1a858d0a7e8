#pragma once

#include <QMainWindow>
#include <QWebEnginePage>
#include <functional>

class QWebEngineView;

namespace lumra::host {

class WebBridge;

// Keeps the page on the view's own origin: anything else could reach the
// bridge. Links to the web open in the user's browser instead.
class ViewPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

// The single main window with the embedded view.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(WebBridge& bridge);
    // Brings the window to the front and gives it the focus.
    void bringToFront();
    // Asked before the window closes; answering false keeps it open.
    void setCloseGuard(std::function<bool()> mayClose);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> mayClose_;
};

}  // namespace lumra::host
