/*
 * Encrypts short texts into prefixed base64 strings and back, with AES-256-GCM and a 32-byte key
 * kept in a file. Both proteger() and revelar() call clave(), which reads that file afresh each
 * time and creates it when it can't be opened. The object holds just the path, so the key is in
 * memory only during a call, and both wipe their copy after the cipher has run.
 */
#include "platform/secretos.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "util/imagen.hpp"

namespace pos {

namespace {

constexpr std::string_view kPrefijo = "enc:v1:";
constexpr size_t kClave = 32, kNonce = 12, kEtiqueta = 16;
constexpr const char* kNombreArchivo = "clave-secretos.bin";

const std::string kSinClave = "No se pudo leer la clave de protección de datos de esta instalación";
const std::string kIlegible = "No se pudo descifrar un dato protegido (¿la base viene de otro equipo?)";

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Loops because read() may return fewer bytes than asked. A file that ends before 32 bytes is an
// error, never a shorter key.
Result<std::string> leer_exacto(int fd) {
  std::string out(kClave, '\0');
  size_t leidos = 0;
  while (leidos < kClave) {
    ssize_t n = ::read(fd, out.data() + leidos, kClave - leidos);
    if (n <= 0) return fail(TipoError::Interno, kSinClave);
    leidos += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace

SecretProtector::SecretProtector(std::filesystem::path carpeta) : archivo_(std::move(carpeta) / kNombreArchivo) {}

bool SecretProtector::es_protegido(std::string_view valor) { return valor.starts_with(kPrefijo); }

Result<std::string> SecretProtector::clave() const {
  // Two processes may start at once: whoever creates the file writes the key
  // into a private temporary name first and links it into place, so the other
  // never reads a half-written key.
  if (int fd = ::open(archivo_.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    // A file that opens but is too short fails here and is not replaced: a new key would make
    // every value already encrypted unreadable.
    auto k = leer_exacto(fd);
    ::close(fd);
    return k;
  }
  std::string k(kClave, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kClave) != 1) return fail(TipoError::Interno, kSinClave);
  auto tmp = archivo_;
  tmp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(TipoError::Interno, kSinClave);
  // Synced before the link, so the final name is not given to a key whose bytes have yet to reach
  // the disk.
  bool ok = ::write(fd, k.data(), kClave) == static_cast<ssize_t>(kClave) && ::fsync(fd) == 0;
  ::close(fd);
  // link() fails if the name exists, where rename() would replace a key the other process may
  // already have encrypted with.
  if (ok && ::link(tmp.c_str(), archivo_.c_str()) != 0) ok = false;
  ::unlink(tmp.c_str());
  if (ok) return k;
  // Lost the race (or could not write): use what the other process stored.
  if (int fd2 = ::open(archivo_.c_str(), O_RDONLY | O_CLOEXEC); fd2 >= 0) {
    auto r = leer_exacto(fd2);
    ::close(fd2);
    return r;
  }
  return fail(TipoError::Interno, kSinClave);
}

Result<std::string> SecretProtector::proteger(std::string_view claro) const {
  auto k = clave();
  if (!k) return std::unexpected(k.error());
  // Layout: nonce (12), ciphertext, tag (16). GCM keeps the text's length, so 5 bytes of text make
  // 33 before base64.
  std::string buf(kNonce + claro.size() + kEtiqueta, '\0');
  auto* p = reinterpret_cast<unsigned char*>(buf.data());
  if (RAND_bytes(p, kNonce) != 1) return fail(TipoError::Interno, kSinClave);
  Ctx c(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0;
  // The cipher is chosen first, then the nonce length, and only then are key and nonce loaded. The
  // tag can be read only after the final step.
  bool ok = c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_EncryptInit_ex(c.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(k->data()), p) == 1 &&
            EVP_EncryptUpdate(c.get(), p + kNonce, &n, reinterpret_cast<const unsigned char*>(claro.data()),
                              static_cast<int>(claro.size())) == 1 &&
            EVP_EncryptFinal_ex(c.get(), p + kNonce + n, &n) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kEtiqueta, p + kNonce + claro.size()) == 1;
  OPENSSL_cleanse(k->data(), k->size());
  if (!ok) return fail(TipoError::Interno, kSinClave);
  return std::string(kPrefijo) + codificar_base64(buf);
}

Result<std::string> SecretProtector::revelar(std::string_view protegido) const {
  if (!es_protegido(protegido)) return fail(TipoError::Interno, kIlegible);
  auto buf = decodificar_base64(protegido.substr(kPrefijo.size()));
  // An empty text still takes 28 bytes; anything shorter would make the subtraction for `largo`
  // wrap around.
  if (!buf || buf->size() < kNonce + kEtiqueta) return fail(TipoError::Interno, kIlegible);
  auto k = clave();
  if (!k) return std::unexpected(k.error());
  size_t largo = buf->size() - kNonce - kEtiqueta;
  auto* p = reinterpret_cast<unsigned char*>(buf->data());
  std::string claro(largo, '\0');
  Ctx c(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0;
  // Decryption writes text before it is authenticated. The final step succeeds only if the tag
  // matches, so a wrong key or an altered byte shows up there.
  bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_DecryptInit_ex(c.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(k->data()), p) == 1 &&
            EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(claro.data()), &n, p + kNonce,
                              static_cast<int>(largo)) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kEtiqueta, p + kNonce + largo) == 1 &&
            EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(claro.data()) + n, &n) == 1;
  OPENSSL_cleanse(k->data(), k->size());
  if (!ok) {
    // Unauthenticated output is wiped, not returned.
    OPENSSL_cleanse(claro.data(), claro.size());
    return fail(TipoError::Interno, kIlegible);
  }
  return claro;
}

}  // namespace pos
