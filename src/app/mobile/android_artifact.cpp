/*
 * Maps each artifact to the path of Gradle's output. The file path is built on the folder path, so
 * both move together; whatever is not Apk gets the bundle's paths.
 */
#include "app/mobile/android_artifact.h"

namespace lumra::app {

std::string_view androidArtifactFolder(AndroidArtifact artifact) {
    return artifact == AndroidArtifact::Apk ? "android/app/build/outputs/apk/debug"
                                            : "android/app/build/outputs/bundle/release";
}

std::string androidArtifactFile(AndroidArtifact artifact) {
    return std::string(androidArtifactFolder(artifact)) +
           (artifact == AndroidArtifact::Apk ? "/app-debug.apk" : "/app-release.aab");
}

}  // namespace lumra::app
