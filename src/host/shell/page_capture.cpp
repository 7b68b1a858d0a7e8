#include "host/shell/page_capture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <chrono>
#include <future>
#include <memory>

#include "host/shell/web_bridge.h"

namespace lumra::host {
namespace {

constexpr QSize kCaptureSize{1280, 800};
// Time for the page's scripts to draw after the load; a development server's
// first page load has finished most of its work by then.
constexpr std::chrono::milliseconds kSettle{500};
// A development server compiles a page on its first request, which can take
// several seconds on a slow machine.
constexpr std::chrono::milliseconds kLoadLimit{20000};
// The waiting worker allows the page its own limit and the main thread time
// to answer after it.
constexpr std::chrono::milliseconds kAnswerLimit = kLoadLimit + std::chrono::milliseconds(5000);

using Answer = std::promise<Result<std::string>>;

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// The captured page stays on its own origin: a link or a script that
// navigates elsewhere is refused, so the picture always shows the product.
class OriginPage : public QWebEnginePage {
public:
    OriginPage(QUrl origin, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), origin_(std::move(origin)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || sameOrigin(url, origin_);
    }

private:
    QUrl origin_;
};

// A picture of one colour is what a page that drew nothing leaves.
bool isBlank(const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) return true;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

Result<std::string> pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return fail("the page's picture could not be encoded as PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// One capture on the main thread; it deletes itself once it has answered.
class PageCapture : public QObject {
public:
    PageCapture(const QUrl& address, std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {
        profile_ = std::make_unique<QWebEngineProfile>();  // no storage name: off the record
        view_ = std::make_unique<QWebEngineView>();
        auto* page = new OriginPage(address, profile_.get(), view_.get());
        view_->setPage(page);
        view_->setAttribute(Qt::WA_DontShowOnScreen);
        view_->setFixedSize(kCaptureSize);
        view_->show();

        settle_.setSingleShot(true);
        connect(&settle_, &QTimer::timeout, this, [this] { grabPage(); });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            finish(fail("the page did not finish loading within " + std::to_string(kLoadLimit.count() / 1000) +
                        " seconds"));
        });
        // A page may load again (a redirect on its origin, a reload by its
        // development server): the picture waits for the last load to settle.
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (!ok) return finish(fail("the page could not be loaded"));
            settle_.start(kSettle);
        });
        deadline_.start(kLoadLimit);
        view_->load(address);
    }

private:
    void grabPage() {
        const QImage image = view_->grab().toImage();
        if (isBlank(image)) return finish(fail("the page showed nothing to capture"));
        finish(pngBytes(image));
    }

    void finish(Result<std::string> result) {
        if (done_) return;
        done_ = true;
        settle_.stop();
        deadline_.stop();
        answer_->set_value(std::move(result));
        deleteLater();
    }

    std::shared_ptr<Answer> answer_;
    // The view (and its page) must go before the profile they use.
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEngineView> view_;
    QTimer settle_;
    QTimer deadline_;
    bool done_ = false;
};

}  // namespace

PageCapturer offscreenPageCapturer(WebBridge& bridge) {
    return [&bridge](const std::string& address, std::stop_token cancel) -> Result<std::string> {
        if (QThread::currentThread() == QApplication::instance()->thread())
            return fail("a page capture must be asked for from a worker thread");
        const QUrl url(QString::fromStdString(address));
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
            return fail("cannot capture '" + address + "': not a web address");
        auto answer = std::make_shared<Answer>();
        auto answered = answer->get_future();
        // Work dropped before it ran (the window is closing) breaks the promise.
        if (!bridge.postToMain([url, answer] { new PageCapture(url, answer); }))
            return fail("the application is closing");
        answer.reset();
        const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
        while (answered.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            if (cancel.stop_requested()) return fail("the application is closing");
            if (std::chrono::steady_clock::now() > deadline) return fail("the page capture did not answer in time");
        }
        try {
            return answered.get();
        } catch (const std::future_error&) {
            return fail("the application is closing");
        }
    };
}

}  // namespace lumra::host
