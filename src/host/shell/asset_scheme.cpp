/*
 * Serves the view's files from the executable's resources under a custom scheme. Once the scheme
 * is registered, a request goes from URL path to asset name, then to a resource, and is answered
 * with its bytes and MIME type. HTML gets the content security policy added on the way out.
 */
#include "host/shell/asset_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "host/startup/web_assets.h"

namespace lumra::host {
namespace {

// The view's files live under this resource prefix; the web channel's own
// client script is served from the same origin so the policy can stay 'self'.
const QString kViewPrefix = QStringLiteral(":/ui/");
const QString kWebChannelScript = QStringLiteral("qwebchannel.js");
const QString kWebChannelResource = QStringLiteral(":/qtwebchannel/qwebchannel.js");

QString resourceFor(const std::string& name) {
    const auto qname = QString::fromStdString(name);
    // "index.html" becomes ":/ui/index.html"; only the channel script lies outside that prefix.
    return qname == kWebChannelScript ? kWebChannelResource : kViewPrefix + qname;
}

}  // namespace

void registerAssetScheme() {
    QWebEngineUrlScheme scheme(kAssetScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") return job->fail(QWebEngineUrlRequestJob::RequestDenied);

    const std::string name = lookupAsset(job->requestUrl().path().toStdString(), [](const std::string& candidate) {
        QFile file(resourceFor(candidate));
        // Resource folders exist too, so existence alone would accept a folder's name.
        return file.exists() && !QFileInfo(file).isDir();
    });
    QFile file(resourceFor(name));
    if (!file.open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    QByteArray body = file.readAll();

    const std::string mime = mimeTypeFor(name);
    if (mime == "text/html") body = QByteArray::fromStdString(withContentSecurityPolicy(body.toStdString()));

    // The reply is read after this method returns, so the buffer belongs to the job and goes with
    // it.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    job->reply(QByteArray::fromStdString(mime), buffer);
}

}  // namespace lumra::host
