#pragma once

#include "host/bridge/bridge.h"
#include "host/editserver/edit_server.h"
#include "host/process/process_runner.h"
#include "host/startup/app_config.h"
#include "host/startup/resource_folder.h"
#include "platform/credential_vault.h"

namespace lumra::host {

// What the host commands act on; lives as long as the application.
struct HostServices {
    ProcessRunner processes;
    ResourceLookups resources;  // filled once at start-up
    EditServer editServer;      // started once at start-up; off when that failed
    platform::CredentialVault credentials{config::kIdentifier};
};

// Registers every host command and application query with the bridge. This is
// the one place where commands are added.
void registerHostCommands(Bridge& bridge, HostServices& services);

struct AppServices;

// store.snapshot and the actions of the app stores ("preferences.setTheme", ...).
void registerAppCommands(Bridge& bridge, AppServices& app);
// Connecting the AI key and the cloud account, the balance, and setting up
// Claude Code ("account.saveKey", "account.installClaudeCode", ...).
void registerAccountCommands(Bridge& bridge, AppServices& app);
// The build pipeline's actions and what its screens ask (error texts, the
// catalogue, the connection test); part of registerAppCommands.
void registerPipelineCommands(Bridge& bridge, AppServices& app);

// The product's preview: start, stop and opening it in the browser
// ("preview.start", ...); part of registerAppCommands.
void registerPreviewCommands(Bridge& bridge, AppServices& app);

// The publish block's commands.
void registerPublishCommands(Bridge& bridge, AppServices& app);

// The product's service keys, payments and admin panel ("services.summary",
// "services.saveKeys", ...).
void registerProductServicesCommands(Bridge& bridge, AppServices& app);

// The open product's cloud data saved as a file ("data.download").
void registerDataExportCommands(Bridge& bridge, AppServices& app);
// The open product's source packed as a ZIP in its folder ("source.download").
void registerSourceCommands(Bridge& bridge, AppServices& app);
// The export of the open product's code to a new private GitHub repository.
void registerGitHubCommands(Bridge& bridge, AppServices& app);

// The user's own images copied into the open product and the change that
// places them ("assets.pick", "assets.apply").
void registerAssetCommands(Bridge& bridge, AppServices& app);
// The checkup of the open, published product ("checkup.run", "checkup.fix").
void registerCheckupCommands(Bridge& bridge, AppServices& app);
// The custom-domain dialog of the open product ("customDomain.open",
// "customDomain.connect", ...); part of registerAppCommands.
void registerDomainCommands(Bridge& bridge, AppServices& app);
// The product health panel of the open product with a backend
// ("statusPanel.load", "statusPanel.fix", "statusPanel.skip").
void registerStatusPanelCommands(Bridge& bridge, AppServices& app);
// Marking a picture of the product and sending it as a change
// ("pictures.pick", "pictures.capture", "pictures.send").
void registerPictureCommands(Bridge& bridge, AppServices& app);
// The help assistant's actions ("assistant.open", "assistant.ask", ...);
// part of registerAppCommands.
void registerAssistantCommands(Bridge& bridge, AppServices& app);
// The notes sent from the browser's edit panel ("webEdit.note", ...); part
// of registerAppCommands.
void registerWebEditCommands(Bridge& bridge, AppServices& app);

// The open product's Android package ("native.packageApk", ...); part of
// registerAppCommands.
void registerNativeCommands(Bridge& bridge, AppServices& app);

// The JSON answer of exec and install_claude_code.
Json execResultJson(const ExecResult& result);

// web_edit_open, web_edit_port, web_edit_ack and web_proxy_script_path.
void registerEditCommands(Bridge& bridge, HostServices& services);

// lumra_projects_base, open_path, copy_file and the credential commands
// (status, set and clear of the token and of the key).
void registerFileCommands(Bridge& bridge, platform::CredentialVault& credentials);

// install_claude_code, detect_android_sdk and read_env.
void registerToolchainCommands(Bridge& bridge, HostServices& services);

}  // namespace lumra::host
