#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/foundation/diagnostics.h"
#include "host/bridge/account_host.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/bridge/preview_host.h"
#include "host/process/app_processes.h"
#include "host/process/leftover_children.h"
#include "host/shell/asset_scheme.h"
#include "host/shell/close_guard.h"
#include "host/shell/image_picker.h"
#include "host/shell/main_window.h"
#include "host/shell/page_capture.h"
#include "host/shell/removal_dialog.h"
#include "host/shell/single_instance.h"
#include "host/shell/store_events.h"
#include "host/shell/web_bridge.h"
#include "host/startup/app_config.h"
#include "host/startup/cloud_address.h"
#include "host/startup/deep_link.h"
#include "host/startup/resource_folder.h"
#include "platform/link_scheme.h"
#include "platform/termination_signals.h"

namespace {

using namespace lumra;
using namespace lumra::host;

// Puts a Node.js runtime shipped beside the executable first on PATH, so
// every child started later finds it.
void prepareEnvironment(const ResourceLookups& resources) {
    if (!resources.local_node_dir) return;
    const char* current = std::getenv("PATH");
    if (auto path = pathWithFolderFirst(current ? current : "", *resources.local_node_dir))
        setenv("PATH", path->c_str(), 1);
}

// How long the work still running at exit gets to end.
constexpr auto kExitWait = std::chrono::seconds(5);

// Work that outlasted the wait still uses the services, so they are not torn
// down: the process ends here. Every write is already stored, and the
// children were ended.
[[noreturn]] void endLeavingWorkBehind(int code) {
    app::diagnose("[lumra] exit: work still running after " + std::to_string(kExitWait.count()) +
                  " s; ending without tearing down the services it uses");
    std::fflush(nullptr);
    std::_Exit(code);
}

int run(int argc, char** argv) {
    registerAssetScheme();
    QApplication app(argc, argv);
    QApplication::setApplicationName(config::kProductName);
    QApplication::setApplicationVersion(config::kVersion);
    QApplication::setDesktopFileName(config::kIdentifier);

    SingleInstance instance(config::kIdentifier);
    if (instance.handOverOrListen(app.arguments().mid(1))) return 0;

    // Only this instance runs now: what a crashed or killed earlier run left
    // running goes first, before a resumed build could start a second agent
    // in the same folder.
    const auto childRecord = childRecordFile(config::kIdentifier);
    if (childRecord) endLeftoverChildren(*childRecord);
    auto services = std::make_unique<HostServices>(ProcessRunner(childRecord));
    // Language first, then the stores the view renders from.
    auto cloud = app::CloudService::create(cloudBaseUrl());
    if (!cloud) throw std::runtime_error("the cloud address is not usable: " + cloud.error());
    auto appState = std::make_unique<AppServices>(app::openAppDatabase(config::kIdentifier), std::move(cloud).value(),
                                                  appProcesses(services->processes),
                                                  appAccountHost(services->credentials),
                                                  appClaudeCodeInstaller(services->processes),
                                                  appPreviewHost(services->editServer, services->resources));
    appState->initialiseLanguage(QLocale::system().name().toStdString());

    WebBridge webBridge;
    registerHostCommands(webBridge.bridge(), *services);
    registerAppCommands(webBridge.bridge(), *appState);
    StoreEvents storeEvents(webBridge);
    storeEvents.watch("preferences", appState->preferences);
    storeEvents.watch("uiFlags", appState->uiFlags);
    storeEvents.watch("aup", appState->usagePolicy);
    storeEvents.watch("session", appState->session);
    storeEvents.watch("projects", appState->projectList);
    storeEvents.watch("pipeline", appState->pipelineView);
    storeEvents.watch("account", appState->account);
    storeEvents.watch("phoneNotes", appState->phoneNotes.store());
    storeEvents.watch("checkup", appState->checkup.store());
    storeEvents.watch("customDomain", appState->customDomain.store());
    storeEvents.watch("statusPanel", appState->statusPanel.store());
    storeEvents.watch("assistant", appState->assistant.store());
    storeEvents.watch("webEdit", appState->webEdit.store());
    appState->startSession(appCredentialReads(services->credentials));
    // A returning sign-in link is checked against the sign-in under way; saving
    // its token may wait on the keyring, so it is done in the background.
    const auto handleLink = [&appState](const std::string& link) {
        appState->background.post([&appState, link] { (void)appState->accountActions.handleAuthLink(link); });
    };
    std::vector<std::string> startArguments;
    for (const auto& argument : app.arguments().mid(1)) startArguments.push_back(argument.toStdString());
    if (auto link = firstDeepLink(startArguments)) handleLink(*link);

    MainWindow window(webBridge);
    appState->confirmRemoval = nativeRemovalConfirmer(webBridge, window, appState->preferences);
    appState->pickImages = nativeImagePicker(webBridge, window, appState->preferences);
    appState->capturePage = offscreenPageCapturer(webBridge);
    window.setCloseGuard(buildCloseGuard(window, appState->flow, appState->preferences));
    window.show();
    appState->healLoop.start();

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window, [&](const QStringList& arguments) {
        std::vector<std::string> args;
        for (const auto& argument : arguments) args.push_back(argument.toStdString());
        if (auto link = firstDeepLink(args)) {
            webBridge.emitHostEvent("deep-link-url", *link);
            handleLink(*link);
        }
        window.bringToFront();
    });

    const auto executable = QApplication::applicationFilePath().toStdString();
    services->resources = findResources(std::filesystem::path(executable).parent_path());
    prepareEnvironment(services->resources);
    (void)platform::registerLinkScheme(config::kLinkScheme, config::kIdentifier, executable);

    // Asked to end (logout, shutdown, kill): leave through the event loop at
    // once, without the question a closing window asks during a build, so
    // the exit below ends the children. An unfinished build keeps its
    // snapshot and is offered again at the next start.
    std::unique_ptr<QSocketNotifier> termination;
    if (const int fd = platform::terminationSignalDescriptor(); fd >= 0) {
        termination = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(termination.get(), &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    // Without the edit server the product previews simply run without the editor.
    (void)services->editServer.start(
        [&webBridge](const nlohmann::json& note) { return webBridge.emitHostEvent("lumra-web-edit", note); });

    // Exit order: nothing new starts and what runs is asked to stop, the
    // children it may wait on are ended, and only then is the rest of the work
    // waited for (bounded), so that it ends before the services it uses.
    bool workEnded = true;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        webBridge.close();
        appState->stop();
        services->editServer.stop();
        services->processes.endAll();
        const auto deadline = std::chrono::steady_clock::now() + kExitWait;
        const auto left = [deadline] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        };
        const bool appWorkEnded = appState->waitForWork(left());
        workEnded = webBridge.waitForCommands(left()) && appWorkEnded;
    });
    const int code = app.exec();
    if (!workEnded) endLeavingWorkBehind(code);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while building Lumra application: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
