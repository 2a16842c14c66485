#include "util/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace pos {

namespace {

void init_curl_once() {
  static std::once_flag f;
  std::call_once(f, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t on_body(char* p, size_t s, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(p, s * n);
  return s * n;
}

size_t on_header(char* p, size_t s, size_t n, void* ud) {
  std::string line(p, s * n);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string k = line.substr(0, colon);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string v = line.substr(colon + 1);
    auto b = v.find_first_not_of(" \t");
    auto e = v.find_last_not_of(" \t\r\n");
    (*static_cast<std::map<std::string, std::string>*>(ud))[k] = b == std::string::npos ? "" : v.substr(b, e - b + 1);
  }
  return s * n;
}

}  // namespace

HttpRespuesta http_request(const HttpPeticion& p) {
  init_curl_once();
  HttpRespuesta r;
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = "no se pudo iniciar el cliente HTTP";
    return r;
  }
  curl_slist* hs = nullptr;
  for (const auto& [k, v] : p.cabeceras) hs = curl_slist_append(hs, (k + ": " + v).c_str());
  curl_easy_setopt(c, CURLOPT_URL, p.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
  if (p.metodo != "GET" && p.metodo != "DELETE") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.cuerpo.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.cuerpo.size()));
  }
  if (p.metodo == "GET") curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, hs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, p.timeout_ms);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, p.timeout_conexion_ms);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!p.archivo_ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, p.archivo_ca.c_str());
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.cuerpo);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.cabeceras);
  CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) {
    r.ok = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
  } else {
    r.error = curl_easy_strerror(rc);
    r.timeout = rc == CURLE_OPERATION_TIMEDOUT;
  }
  long codigo = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
  r.respuesta_iniciada = codigo > 0;
  if (codigo > 0) r.estado = codigo;
  long cabecera_enviada = 0;
  curl_off_t cuerpo_enviado = 0;
  curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &cabecera_enviada);
  curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &cuerpo_enviado);
  r.peticion_enviada = cabecera_enviada > 0 && static_cast<size_t>(cuerpo_enviado) >= p.cuerpo.size();
  curl_slist_free_all(hs);
  curl_easy_cleanup(c);
  return r;
}

std::string url_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string o;
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      o.push_back(static_cast<char>(ch));
    } else {
      o.push_back('%');
      o.push_back(hex[ch >> 4]);
      o.push_back(hex[ch & 15]);
    }
  }
  return o;
}

}  // namespace pos
