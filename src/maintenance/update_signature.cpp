/*
 * Checks Ed25519 signatures with libsodium. ParsePublisherKey turns the hex key into the raw bytes
 * VerifyDetached expects, and malformed input or a library that fails to start gives nullopt or
 * false.
 */
#include "maintenance/update_signature.h"

#include <sodium.h>

namespace maintenance {
namespace {

std::optional<std::string> FromHex(const std::string& text, size_t bytes) {
  size_t start = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  if (start == std::string::npos) return std::nullopt;
  std::string hex = text.substr(start, end - start + 1);
  // The length must match exactly: a 32-byte key needs 64 digits once outer white space is gone.
  if (hex.size() != bytes * 2) return std::nullopt;
  std::string out(bytes, '\0');
  size_t written = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), bytes, hex.data(), hex.size(), nullptr,
                     &written, nullptr) != 0 ||
      written != bytes)
    return std::nullopt;
  return out;
}

bool SodiumReady() {
  // A static local is initialised once even when threads race here. sodium_init returns 1 if it
  // already ran, hence the test for >= 0.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::optional<std::string> ParsePublisherKey(const std::string& text) {
  return FromHex(text, crypto_sign_PUBLICKEYBYTES);
}

bool VerifyDetached(const std::string& data, const std::string& signature, const std::string& key) {
  if (!SodiumReady() || key.size() != crypto_sign_PUBLICKEYBYTES) return false;
  std::string raw = signature;
  // Length alone picks the form: 64 bytes are taken as raw, anything else must be hex.
  if (raw.size() != crypto_sign_BYTES) {
    std::optional<std::string> hex = FromHex(signature, crypto_sign_BYTES);
    if (!hex) return false;
    raw = *hex;
  }
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(raw.data()),
                                     reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                     reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

}  // namespace maintenance
