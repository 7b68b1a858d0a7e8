#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace lumra::host {

// The scheme and host the view is served from: lumra-app://main/...
inline constexpr const char* kAssetScheme = "lumra-app";
inline constexpr const char* kAssetOrigin = "lumra-app://main";

// Declares the scheme to the web engine; must run before the application object exists.
void registerAssetScheme();

// Answers requests with the view's files compiled into the executable.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace lumra::host
