/*
 * Chooses the Turkish and English text for a refused run from the session's mode and managedAi
 * flag.
 */
#include "app/cloud/auth_required_message.h"

namespace lumra::app {

LocalizedText authRequiredMessage(const SessionData& session) {
    const bool cloudCannotPay = session.mode == AuthMode::Lumra && !session.cloud.managedAi;
    if (session.mode == AuthMode::Byok || cloudCannotPay)
        return {"Yapay zekâyı çalıştırmak için kendi Anthropic anahtarını ekle (Hesap → Anthropic anahtarı).",
                "To run the AI, add your own Anthropic key (Account → Anthropic key)."};
    // When isAuthReady() is false, only Lumra mode with managedAi on gets here.
    return {"Lumra hesabına giriş gerekli.", "Lumra sign-in required."};
}

}  // namespace lumra::app
