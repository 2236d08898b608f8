/*
 * Joins the policy into one string; script-src stands last in the fixed part so that appended
 * sources extend that directive.
 */
#include "shell/security_policy.hpp"

namespace vaskel::shell {

std::string content_security_policy(const std::vector<std::string>& script_hash_sources) {
  std::string policy =
      "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; script-src 'self'";
  for (const std::string& source : script_hash_sources) policy += " " + source;
  return policy;
}

}  // namespace vaskel::shell
