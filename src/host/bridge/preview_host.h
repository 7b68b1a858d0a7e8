#pragma once

#include "app/product/preview/preview_host.h"
#include "host/editserver/edit_server.h"
#include "host/startup/resource_folder.h"

namespace lumra::host {

// The edit server, the edit proxy script and the browser as the preview asks
// for them. The server and the look-ups must outlive the answer; the
// look-ups are read at each call, so they may be filled in later.
app::PreviewHost appPreviewHost(EditServer& server, const ResourceLookups& resources);

}  // namespace lumra::host
