#pragma once
#include <optional>
#include <string>

namespace maintenance {

// The publisher's Ed25519 public key as the settings hold it: 64 hex digits.
// nullopt when the text is no such key.
std::optional<std::string> ParsePublisherKey(const std::string& text);

// Whether `signature` (64 raw bytes, or the same as 128 hex digits with
// optional white space around) is the publisher's detached signature of
// `data`. `key` is the 32 raw bytes ParsePublisherKey gives.
bool VerifyDetached(const std::string& data, const std::string& signature, const std::string& key);

}  // namespace maintenance
