// zelvo-render: answers one request without a network and writes the whole
// HTTP response (status line, headers, empty line, body bytes) to standard
// output, exactly as zelvo-serve would send it: a page through the page
// dispatch, any other address from the site's files.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "dispatch/page_dispatch.h"
#include "platform/stderr_report.h"
#include "host/settings.h"
#include "server/static_files.h"
#include "values/gbk.h"

namespace {

// Keeps ASCII (and "%XX" already there); sends other characters and blanks
// as the percent-encoded GBK bytes a browser on the pages would send.
std::string EncodeTarget(const std::string& target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Encoding to GBK comes first, so the tests below see GBK bytes: 动 becomes B6 AF and leaves as
  // "%B6%AF". A trail byte below 0x80 passes as plain ASCII, and "%" is left alone so that
  // existing escapes are not encoded twice.
  for (unsigned char b : zelvo::EncodeGbk(target)) {
    if (b >= 0x80 || b == ' ' || b < 0x20) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// Cuts at the first separator only: "a=b=c" at '=' gives "a" and "b=c". Without a separator the
// whole text is the first part and the second is empty.
std::pair<std::string, std::string> SplitPair(const std::string& text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string::npos) return {text, ""};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Renders one request to standard output as the HTTP response zelvo-serve would send."};
  app.set_version_flag("--version", "zelvo-render " ZELVO_VERSION);
  std::string config, method = "GET", target;
  std::vector<std::string> forms, cookies, headers;
  app.add_option("--config", config, "configuration file (TOML)")->required();
  app.add_option("--method", method, "request method")
      ->check(CLI::IsMember({"GET", "POST", "HEAD"}, CLI::ignore_case));
  app.add_option("--form", forms, "form field K=V, sent URL-encoded in GBK (implies POST)");
  app.add_option("--cookie", cookies, "request cookie K=V");
  app.add_option("--header", headers, "request header 'Name: value'");
  app.add_option("target", target, "PATH?QUERY, e.g. '/class.asp?typeid=动作片&page=2'")
      ->required();
  // The macro returns from main itself on bad arguments, and also after --help or --version.
  CLI11_PARSE(app, argc, argv);
  zelvo::SetReportProgram("zelvo-render");

  try {
    const zelvo::PageDispatch pages(zelvo::LoadSiteSettings(config));

    // The option check accepts "get" as well, but the comparison below and the verb lookup need
    // upper case.
    for (auto& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only GET is turned into POST; HEAD stays HEAD even with form fields.
    if (!forms.empty() && method == "GET") method = "POST";
    if (target.empty() || target[0] != '/') target = "/" + target;

    zelvo::HttpRequest req;
    req.method(zelvo::http::string_to_verb(method));
    req.target(EncodeTarget(target));
    req.version(11);
    req.set(zelvo::http::field::host, "127.0.0.1");
    for (const auto& h : headers) {
      auto [name, value] = SplitPair(h, ':');
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // Inserting keeps repeated headers as separate fields, where set would replace the earlier
      // one.
      req.insert(name, zelvo::EncodeGbk(value));
    }
    if (!cookies.empty()) {
      std::string cookie_header;
      for (const auto& c : cookies) {
        auto [k, v] = SplitPair(c, '=');
        if (!cookie_header.empty()) cookie_header += "; ";
        // Both parts are encoded, so a separator inside a value cannot split the pair: "a=b;c" is
        // sent as "a=b%3Bc".
        cookie_header += zelvo::PercentEncodeGbk(k) + "=" + zelvo::PercentEncodeGbk(v);
      }
      // This replaces any Cookie field given through --header.
      req.set(zelvo::http::field::cookie, cookie_header);
    }
    if (!forms.empty()) {
      std::string body;
      for (const auto& f : forms) {
        auto [k, v] = SplitPair(f, '=');
        if (!body.empty()) body += "&";
        body += zelvo::PercentEncodeGbk(k) + "=" + zelvo::PercentEncodeGbk(v);
      }
      req.set(zelvo::http::field::content_type, "application/x-www-form-urlencoded");
      req.body() = std::move(body);
    }
    // Derives Content-Length from the body, so it must follow the last change to method and body.
    req.prepare_payload();

    zelvo::Peer peer;
    std::optional<zelvo::HttpResponse> res = pages.Handle(req, peer);
    // An empty result means the dispatch has no page for this address. The file lookup then gets
    // the path without its query, still percent-encoded.
    if (!res) {
      const std::string_view path = req.target().substr(0, req.target().find('?'));
      res = zelvo::StaticFiles(pages.settings().site_root).Serve(req, path);
    }
    std::ostringstream out;
    out << *res;
    const std::string bytes = out.str();
    // Written by length, since a file's body may hold zero bytes.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // A response with an error status also exits with 0; only exceptions and bad arguments give
    // another code.
    return 0;
  } catch (const zelvo::SettingsError& e) {
    std::cerr << "zelvo-render: " << e.what() << "\n";
    return zelvo::kConfigurationErrorExit;
  } catch (const std::exception& e) {
    std::cerr << "zelvo-render: " << e.what() << "\n";
    return 2;
  }
}
