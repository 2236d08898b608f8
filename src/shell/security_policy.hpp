// The content security policy of every HTML answer of the embedded assets.
#pragma once

#include <string>
#include <vector>

namespace vaskel::shell {

// "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self';
// script-src 'self'" followed by each hash source: the page loads its
// script module and stylesheet from its own origin only, and no inline
// script runs. The shell's own scripts need no nonce: WebKit runs them
// outside the policy, and a nonce in style-src would switch off
// the 'unsafe-inline' that the policy grants to styles.
std::string content_security_policy(const std::vector<std::string>& script_hash_sources);

}  // namespace vaskel::shell
