/*
 * Checks for Java and the Android SDK at the same time and reports the first obstacle. The SDK
 * look-up runs on its own thread while Java is examined on the caller's, and both are finished
 * before a verdict is formed.
 */
#include "app/mobile/android_prerequisites.h"

#include <future>

#include "app/mobile/java_detection.h"

namespace lumra::app {
namespace {

enum class SdkState { Found, NotFound, Undetermined };

SdkState sdkState(const AndroidHost& host) {
    if (!host.detectAndroidSdk) return SdkState::Undetermined;
    const auto folder = host.detectAndroidSdk();
    if (!folder.ok()) return SdkState::Undetermined;
    return folder.value() ? SdkState::Found : SdkState::NotFound;
}

}  // namespace

AndroidPrerequisites checkAndroidPrerequisites(const AndroidHost& host) {
    // Capturing `host` by reference holds because the future is waited for before this method
    // returns.
    auto sdk = std::async(std::launch::async, [&host] { return sdkState(host); });
    const auto java = detectJava(host);
    const auto sdkFound = sdk.get();
    if (!java.present) return {AndroidPrerequisiteIssue::NoJava, std::nullopt};
    if (java.major && *java.major < kMinimumJavaMajor) return {AndroidPrerequisiteIssue::OldJava, java.major};
    // Undetermined passes here on purpose; only a look-up that worked and found nothing counts as
    // a missing SDK.
    if (sdkFound == SdkState::NotFound) return {AndroidPrerequisiteIssue::NoSdk, java.major};
    return {AndroidPrerequisiteIssue::None, java.major};
}

}  // namespace lumra::app
