// The signing certificate and the SRI environment (settings screen).
#include "util/reloj.hpp"
#include "comprobantes/certificado.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "app/ajustes.hpp"
#include "app/registry.hpp"
#include "db/filas.hpp"
#include "platform/secretos.hpp"
#include "platform/archivo_subido.hpp"
#include "util/archivo_de_usuario.hpp"
#include "util/registro.hpp"

namespace pos {

namespace {

// A certificate file is a few kilobytes; anything this large is not one.
constexpr size_t kP12Maximo = 1 << 20;

using P12Ptr = std::unique_ptr<PKCS12, decltype(&PKCS12_free)>;
using ClavePtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// Certificates issued years ago still protect their certificate bag with
// RC2 or 40-bit ciphers, which OpenSSL 3 keeps in its legacy provider.
void cargar_proveedores() {
  // Several threads may open a certificate at once; call_once lets the first do the loading while
  // the rest wait for it to finish.
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    // The result is ignored: without the legacy module newer files still open, and a file that
    // needs it ends in the Cifrado message of explicar_fallo. The handles are not kept, so nothing
    // unloads the providers again while the program runs.
    OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    OSSL_PROVIDER_try_load(nullptr, "default", 1);
  });
}

// Why OpenSSL could not open the file, as the person loading it reads it:
// what is wrong and what to do. The queue of errors is emptied; its own
// texts ("mac verify failure", "nested asn1 error"...) go to the log only.
enum class FalloP12 { NoEsP12, Password, Cifrado };
// `fallo` is only the answer for a queue that says nothing more precise; what OpenSSL left in the
// queue decides first. It must be called right after the failed OpenSSL call, before anything
// clears that queue.
std::string explicar_fallo(FalloP12 fallo) {
  bool contrasena = false, cifrado = false;
  std::string detalle;
  // ERR_get_error takes the oldest error out each time, so the loop ends with the queue empty and
  // the next failure is not explained with leftovers of this one.
  for (unsigned long e; (e = ERR_get_error()) != 0;) {
    // Reason numbers are reused between OpenSSL's libraries, so this one counts only together with
    // the PKCS12 library.
    if (ERR_GET_LIB(e) == ERR_LIB_PKCS12 && ERR_GET_REASON(e) == PKCS12_R_MAC_VERIFY_FAILURE) contrasena = true;
    if (ERR_GET_REASON(e) == ERR_R_UNSUPPORTED || ERR_GET_REASON(e) == EVP_R_UNSUPPORTED_ALGORITHM) cifrado = true;
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    detalle += (detalle.empty() ? "" : "; ") + std::string(buf);
  }
  if (!detalle.empty()) log_warn("Certificado P12 no se pudo abrir: {}", detalle);
  // A failed MAC check names the password, even beside an unsupported algorithm.
  if (contrasena) fallo = FalloP12::Password;
  else if (cifrado) fallo = FalloP12::Cifrado;
  switch (fallo) {
    case FalloP12::Password:
      return "la contraseña no corresponde a este certificado. Escriba la contraseña que recibió con su firma "
             "electrónica (distingue mayúsculas y minúsculas) e intente de nuevo.";
    case FalloP12::Cifrado:
      return "el archivo está protegido con un cifrado que este equipo no puede abrir. Pida a su entidad "
             "certificadora el certificado en un archivo .p12 actualizado y cárguelo.";
    case FalloP12::NoEsP12:
      break;
  }
  return "el archivo no es un certificado de firma electrónica (.p12 o .pfx) o está dañado. Seleccione el archivo "
         ".p12 que le entregó su entidad certificadora.";
}

// A certificate inside the file that cannot be read back.
std::string certificado_danado() {
  // These errors are dropped without being logged; the fixed text is all the caller gets.
  ERR_clear_error();
  return "Error parseando certificado: el certificado del archivo está dañado. Pida a su entidad certificadora un "
         "nuevo archivo .p12 y cárguelo.";
}

// Returns the text with a U+FFFD in place of each byte that cannot start a valid UTF-8 character.
// Valid text comes back byte for byte the same, which nombre_comun relies on to test validity.
std::string utf8_con_reemplazo(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the length in bytes: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. A stray continuation byte, or any other value, gives 0 and is replaced.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The length is checked before the following bytes are read, so a character cut off at the end
    // never reads past the text.
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n > 1) {
      // Overlong forms, surrogates and values past U+10FFFF are not text.
      uint32_t cp = c & (0xFF >> (n + 1));
      // Each continuation byte adds six bits. For "é" (C3 A9) the first byte leaves 3, and 3 << 6
      // | 0x29 gives 0xE9.
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      // The smallest code point that needs n bytes, indexed by n. C0 AF decodes to 0x2F, which is
      // below 0x80 for two bytes, so it is refused.
      static constexpr uint32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMinimo[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a good character right after a broken one is kept. A lone E2
      // 82 gives two replacement marks, one for each byte.
      ++i;
    }
  }
  return out;
}

// "CN=A, O=B + OU=C": relative names in certificate order, the attributes of
// one relative name joined by " + ".
std::string texto_sujeto(const X509_NAME* nombre) {
  if (!nombre) return "<X509Error: Invalid X.509 name>";
  std::string out;
  int anterior = -1;
  for (int i = 0; i < X509_NAME_entry_count(nombre); ++i) {
    const X509_NAME_ENTRY* e = X509_NAME_get_entry(nombre, i);
    // Entries of the same relative name share this index, so comparing it with the previous
    // entry's chooses between " + " and ", ".
    int conjunto = X509_NAME_ENTRY_set(e);
    if (i > 0) out += conjunto == anterior ? " + " : ", ";
    anterior = conjunto;
    const ASN1_OBJECT* obj = X509_NAME_ENTRY_get_object(e);
    int nid = OBJ_obj2nid(obj);
    if (const char* sn = nid != NID_undef ? OBJ_nid2sn(nid) : nullptr) {
      out += sn;
    } else {
      char buf[128];
      // An attribute OpenSSL has no short name for is written as its dotted number; the final 1
      // asks for the numeric form.
      OBJ_obj2txt(buf, sizeof buf, obj, 1);
      out += buf;
    }
    out += "=";
    unsigned char* utf8 = nullptr;
    int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(e));
    // A value that cannot be converted leaves nothing after the "=", and the rest of the subject
    // is still written. In that case `utf8` stays null, which OPENSSL_free accepts.
    if (n >= 0) out += utf8_con_reemplazo(std::string_view(reinterpret_cast<char*>(utf8), static_cast<size_t>(n)));
    OPENSSL_free(utf8);
  }
  // A value that failed to convert leaves errors queued; they are cleared because the subject is
  // still returned as a success.
  ERR_clear_error();
  return out;
}

// The first common name, when it is one of the text kinds and valid UTF-8.
std::optional<std::string> nombre_comun(const X509_NAME* nombre) {
  // The search starts after the position given, so -1 includes the first entry.
  int i = X509_NAME_get_index_by_NID(nombre, NID_commonName, -1);
  if (i < 0) return std::nullopt;
  const ASN1_STRING* v = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nombre, i));
  int tipo = ASN1_STRING_type(v);
  // The bytes are used below without conversion, so only kinds whose bytes are already ASCII or
  // UTF-8 pass. A BMPString, with two bytes per character, would come out as garbage.
  if (tipo != V_ASN1_UTF8STRING && tipo != V_ASN1_NUMERICSTRING && tipo != V_ASN1_PRINTABLESTRING &&
      tipo != V_ASN1_IA5STRING)
    return std::nullopt;
  std::string s(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v)), static_cast<size_t>(ASN1_STRING_length(v)));
  // Any replacement means the bytes were not valid UTF-8. resumen_certificado_sri then keeps the
  // stored file name instead of showing a damaged one.
  if (utf8_con_reemplazo(s) != s) return std::nullopt;
  return s;
}

// "Mar  5 14:30:00 2026 +00:00": certificate times are universal time.
std::string texto_instante(const std::tm& t) {
  // The month names are fixed here, so the text does not change with the system's language as
  // strftime's "%b" would.
  static constexpr const char* kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %2d %02d:%02d:%02d %d +00:00", kMeses[t.tm_mon % 12], t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, t.tm_year + 1900);
  return buf;
}

// The last day of a certificate as a person reads it, dd/mm/aaaa (the
// authority's clock, UTC).
std::string dia_de_expiracion(std::time_t t) {
  std::tm u{};
  gmtime_r(&t, &u);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &u);
  return buf;
}

// `err` is either the errno of a failed call or a code leer_archivo_p12 picks itself: EISDIR for a
// folder, EINVAL for anything else that is not a regular file, EFBIG for one over the limit.
std::string error_lectura_certificado(int err) {
  std::string motivo;
  switch (err) {
    case ENOENT: motivo = "el archivo no existe. Seleccione de nuevo el archivo .p12 de su firma electrónica."; break;
    case EISDIR: motivo = "lo elegido es una carpeta. Seleccione el archivo .p12 que está dentro de ella."; break;
    case EFBIG:
      motivo = "el archivo es demasiado grande para ser un certificado. Seleccione el archivo .p12 de su firma "
               "electrónica.";
      break;
    case EACCES:
    case EPERM:
      motivo = "no hay permiso para leer ese archivo. Copie el archivo .p12 a una carpeta suya (por ejemplo "
               "Documentos) y selecciónelo desde allí.";
      break;
    case EINVAL:
      motivo = "lo elegido no es un archivo común. Seleccione el archivo .p12 de su firma electrónica.";
      break;
    default:
      motivo = "no se pudo leer el archivo (error del sistema " + std::to_string(err) +
               "). Copie el archivo .p12 a otra carpeta y selecciónelo desde allí.";
  }
  return "Error leyendo archivo P12: " + motivo;
}

// "2026-03-05": a certificate instant as a date, universal time.
std::string fecha_de(std::time_t t) {
  std::tm tm{};
  char buf[16];
  if (!gmtime_r(&t, &tm) || std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm) == 0) return "";
  return buf;
}

// The file the page uploaded, by the name the upload gave it, no larger than
// a certificate can be.
Result<std::string> leer_archivo_p12(const Context& ctx, const std::string& nombre) {
  int fd = abrir_archivo_subido(ctx.data_dir, nombre, archivos_de_base(ctx.db->path()));
  if (fd < 0) return fail(TipoError::Invalido, error_lectura_certificado(errno));
  // Closes the descriptor on every return below. The returned message is built before the
  // destructor runs, so close cannot change the errno it reports.
  struct Cerrar {
    int fd;
    ~Cerrar() { ::close(fd); }
  } cerrar{fd};
  // The checks are made on the open descriptor, not on the name, so they describe the same file
  // that is read afterwards.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(TipoError::Invalido, error_lectura_certificado(errno));
  if (S_ISDIR(info.st_mode)) return fail(TipoError::Invalido, error_lectura_certificado(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(TipoError::Invalido, error_lectura_certificado(EINVAL));
  // A file of exactly 1,048,576 bytes is still accepted; one byte more is refused before anything
  // is read.
  if (static_cast<size_t>(info.st_size) > kP12Maximo) return fail(TipoError::Invalido, error_lectura_certificado(EFBIG));
  std::string datos;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data arrived; it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(TipoError::Invalido, error_lectura_certificado(errno));
    if (n == 0) break;
    datos.append(buf, static_cast<size_t>(n));
    // The limit is checked again on what was really read, since the file may have grown after
    // fstat. At most one buffer of 64 KiB beyond the limit is ever held.
    if (datos.size() > kP12Maximo) return fail(TipoError::Invalido, error_lectura_certificado(EFBIG));
  }
  return datos;
}

// The clear password of a stored value.
std::optional<std::string> password_en_claro(const std::string& guardada, const std::filesystem::path& data_dir) {
  // A value that es_protegido does not recognise is taken as the password itself. Nothing is
  // returned only when a protected value cannot be revealed, and each caller decides what that
  // means for it.
  if (!SecretProtector::es_protegido(guardada)) return guardada;
  auto r = SecretProtector(data_dir).revelar(guardada);
  if (!r) return std::nullopt;
  return *r;
}

struct CargarCertificadoSriArgs {
  std::string archivo;  // the name an upload returned
  // In clear, as typed: abrir_p12 needs it that way, and only its protected form is written to the
  // database.
  std::string password;
  POS_RECORD(CargarCertificadoSriArgs, POS_ALL, POS_REQ(archivo), POS_REQ(password))
};

// Everything that can be refused is checked before the database is locked: the file is read,
// opened with the password, its dates compared with the clock and the password protected. A
// refusal at any of those steps leaves the previous certificate and its flag untouched.
Result<std::string> cargar_certificado_sri(Context& ctx, CargarCertificadoSriArgs a) {
  auto datos = leer_archivo_p12(ctx, a.archivo);
  if (!datos) return fail(datos.error());
  auto cert = abrir_p12(*datos, a.password);
  if (!cert) return fail(cert.error());
  // A certificate that cannot sign today never replaces the one stored.
  const std::time_t ahora = reloj::ahora();
  // A certificate that expires at this very second already counts as expired.
  if (cert->expira <= ahora)
    return fail(TipoError::Invalido, "El certificado venció el " + fecha_de(cert->expira) +
                " y no se cargó; se mantiene el certificado anterior. Renueve su firma electrónica con su entidad "
                "certificadora y cargue el archivo .p12 nuevo.");
  // An hour of grace for a clock a little behind the issuer's.
  if (cert->valido_desde > ahora + 3600)
    return fail(TipoError::Invalido, "El certificado todavía no es válido (lo será desde el " + fecha_de(cert->valido_desde) +
                ") y no se cargó. Revise que la fecha y la hora de este equipo sean correctas e intente de nuevo.");
  // The name may hold bytes that are not UTF-8; they are replaced so that the column holds valid
  // text. It is the name shown when the certificate has no usable common name.
  const std::string nombre = utf8_con_reemplazo(nombre_original_subido(a.archivo));
  // Nothing is written unless the password can be kept protected.
  auto protegida = SecretProtector(ctx.data_dir).proteger(a.password);
  if (!protegida)
    return fail(protegida.error().con_texto("No se pudo proteger la contraseña del certificado: " + protegida.error().texto() +
                ". Revise que la carpeta de datos del programa permita escribir y vuelva a cargar el certificado."));

  auto c = ctx.db->lock();
  try {
    // The id is always 1, so the table keeps one certificate and loading another replaces the
    // whole row.
    auto st = c->prepare(R"(INSERT OR REPLACE INTO sri_certificado (id, p12_data, password, nombre, fecha_expiracion)
                            VALUES (1, ?1, ?2, ?3, ?4))");
    // Bound as a blob on purpose: certificado_guardado accepts the row only when this column holds
    // bytes and the other three hold text.
    st.bind_blob(1, datos->data(), datos->size());
    st.bind(2, *protegida).bind(3, nombre).bind(4, cert->no_despues);
    st.run();
  } catch (const DbError& e) {
    log_warn("Error guardando certificado: {}", e.what());
    return fail(TipoError::Interno, "Error guardando certificado: la base de datos no aceptó el archivo. Cierre otras ventanas del "
                "programa y vuelva a cargar el certificado.");
  }
  try {
    // The flag comes after the row, so a certificate that failed to store is never marked as
    // loaded. Loading again repeats both writes and sets the flag if only this step had failed.
    ajustes::sri_certificado_cargado.cambiar(*c, true);
  } catch (const DbError& e) {
    log_warn("Error actualizando config: {}", e.what());
    return fail(TipoError::Interno, "Error actualizando config: el certificado quedó guardado pero no se pudo marcar como cargado. "
                "Vuelva a cargar el certificado.");
  }
  return "Certificado cargado: " + cert->sujeto + " (expira el " + dia_de_expiracion(cert->expira) + ")";
}

struct CambiarAmbienteSriArgs {
  std::string ambiente;
  POS_RECORD(CambiarAmbienteSriArgs, POS_ALL, POS_REQ(ambiente))
};

// Changes the setting alone; the stored certificate and its loaded flag stay as they are.
Result<std::nullptr_t> cambiar_ambiente_sri(Context& ctx, CambiarAmbienteSriArgs a) {
  if (a.ambiente != "pruebas" && a.ambiente != "produccion")
    return fail(TipoError::Invalido, "Ambiente inválido. Use 'pruebas' o 'producción'");
  auto c = ctx.db->lock();
  try {
    ajustes::sri_ambiente.cambiar(*c, a.ambiente);
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("Error actualizando ambiente: ") + e.what());
  }
  return nullptr;
}

}  // namespace

// Opens the file in two steps, first its outer structure and then its contents with the password,
// and returns the certificate's subject, common name and dates. The private key must be present
// but is not returned. Dates are not judged here: an expired certificate opens normally, and
// cargar_certificado_sri is the one that refuses it.
Result<CertificadoAbierto> abrir_p12(std::string_view p12, std::string_view password) {
  cargar_proveedores();
  // explicar_fallo reads the whole queue, so errors left by earlier OpenSSL work on this thread
  // must go first or they would be blamed on this file.
  ERR_clear_error();
  const auto* p = reinterpret_cast<const unsigned char*>(p12.data());
  // d2i_PKCS12 moves the pointer it is given, so it gets `p` and not the caller's data. No
  // password is involved yet: a failure here means the bytes are not a PKCS#12 structure.
  P12Ptr archivo(d2i_PKCS12(nullptr, &p, static_cast<long>(p12.size())), &PKCS12_free);
  if (!archivo) return fail(TipoError::Invalido, "Contraseña incorrecta o P12 inválido: " + explicar_fallo(FalloP12::NoEsP12));
  // PKCS12_parse wants a null-terminated string, which a string_view does not promise.
  const std::string clave(password);
  EVP_PKEY* pkey = nullptr;
  X509* x = nullptr;
  STACK_OF(X509)* cadena = nullptr;
  if (PKCS12_parse(archivo.get(), clave.c_str(), &pkey, &x, &cadena) != 1)
    return fail(TipoError::Invalido, "Contraseña incorrecta o P12 inválido: " + explicar_fallo(FalloP12::NoEsP12));
  // From here the key and the certificate are freed on every return.
  ClavePtr llave(pkey, &EVP_PKEY_free);
  X509Ptr cert(x, &X509_free);
  // The other certificates in the file are not used; the call accepts a null list.
  sk_X509_pop_free(cadena, X509_free);
  ERR_clear_error();
  // PKCS12_parse also succeeds when the file has no key or no certificate and leaves that pointer
  // null, so both are checked separately.
  if (!llave)
    return fail(TipoError::Invalido, "El P12 no contiene llave privada y certificado. Seleccione el archivo .p12 de su firma "
                "electrónica (el que incluye la llave privada) que le entregó su entidad certificadora.");
  if (!cert)
    return fail(TipoError::Invalido, "El P12 no contiene un certificado X509. Seleccione el archivo .p12 de su firma electrónica que le "
                "entregó su entidad certificadora.");

  // The certificate as the file carries it (DER), read back on its own.
  unsigned char* der = nullptr;
  // With `der` null, i2d_X509 allocates the buffer itself, and it has to be released with
  // OPENSSL_free.
  int largo = i2d_X509(cert.get(), &der);
  if (largo <= 0) return fail(TipoError::Invalido, certificado_danado());
  // d2i_X509 moves `q` forward; `der` must keep the start of the buffer so it can be freed.
  const unsigned char* q = der;
  X509Ptr leido(d2i_X509(nullptr, &q, largo), &X509_free);
  // The parsed certificate holds its own copy of the data, so the buffer can go before the result
  // is checked.
  OPENSSL_free(der);
  if (!leido) return fail(TipoError::Invalido, certificado_danado());

  CertificadoAbierto r;
  r.sujeto = texto_sujeto(X509_get_subject_name(leido.get()));
  r.nombre_comun = nombre_comun(X509_get_subject_name(leido.get()));
  std::tm t{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(leido.get()), &t) != 1) return fail(TipoError::Invalido, certificado_danado());
  r.no_despues = texto_instante(t);
  // timegm reads the fields as universal time; mktime would shift the expiry by this machine's
  // time zone.
  r.expira = timegm(&t);
  std::tm desde{};
  if (ASN1_TIME_to_tm(X509_get0_notBefore(leido.get()), &desde) != 1) return fail(TipoError::Invalido, certificado_danado());
  r.valido_desde = timegm(&desde);
  return r;
}

namespace {

// The stored certificate row. It is read only when every column holds its
// own kind of value (the file as bytes, the rest as text): a row written
// any other way is no certificate.
struct CertificadoGuardado {
  std::vector<uint8_t> p12_data;
  std::string password;
  std::string nombre;
  std::string fecha_expiracion;
  POS_RECORD(CertificadoGuardado, POS_ALL, POS_REQ(p12_data), POS_REQ(password), POS_REQ(nombre),
             POS_REQ(fecha_expiracion))
};

// The certificate row with the columns named, or nothing when there is no
// row or a column holds another kind of value.
std::optional<CertificadoGuardado> certificado_guardado(Conn& c, const char* columnas) {
  // Any database error while preparing, stepping or reading ends as nothing, so callers cannot
  // tell an unreadable row from an absent one.
  try {
    auto st = c.prepare(std::string("SELECT ") + columnas + " FROM sri_certificado WHERE id = 1");
    if (!st.step()) return std::nullopt;
    return filas::leer<CertificadoGuardado>(st, filas::Rigor::Tipada);
  } catch (const DbError&) {
    return std::nullopt;
  }
}

}  // namespace

// Returns the file with its clear password, or nothing if either cannot be had. The file is not
// opened here and its expiry is not checked, so the caller must do both where they matter.
std::optional<CertificadoFirma> leer_certificado_p12(Conn& c, const std::filesystem::path& data_dir) {
  auto g = certificado_guardado(c, "p12_data, password");
  if (!g) return std::nullopt;
  auto password = password_en_claro(g->password, data_dir);
  if (!password) return std::nullopt;
  return CertificadoFirma{std::string(g->p12_data.begin(), g->p12_data.end()), std::move(*password)};
}

// Starts from the name and date stored when the certificate was loaded and improves them with what
// the certificate itself says. When the password cannot be revealed or the file does not open, the
// stored texts are returned and dias_restantes is left unset by this function.
std::optional<ResumenCertificado> resumen_certificado_sri(Conn& c, const std::filesystem::path& data_dir,
                                                          std::time_t ahora) {
  auto g = certificado_guardado(c, "p12_data, password, nombre, fecha_expiracion");
  if (!g) return std::nullopt;
  ResumenCertificado r;
  r.nombre = std::move(g->nombre);
  r.fecha_expiracion = std::move(g->fecha_expiracion);
  auto password = password_en_claro(g->password, data_dir);
  if (!password) return r;
  const std::string p12(g->p12_data.begin(), g->p12_data.end());
  auto cert = abrir_p12(p12, *password);
  if (!cert) return r;
  if (cert->nombre_comun) r.nombre = *cert->nombre_comun;
  std::tm t{};
  char buf[16];
  // Replaces the stored long form with the plain date: "Mar  5 14:30:00 2026 +00:00" becomes
  // "2026-03-05".
  r.fecha_expiracion =
      gmtime_r(&cert->expira, &t) && std::strftime(buf, sizeof buf, "%Y-%m-%d", &t) > 0 ? std::string(buf) : "";
  // Whole days, cut towards zero: 36 hours left (129600 s) gives 1, less than 24 hours gives 0,
  // and a full day past the expiry gives -1.
  r.dias_restantes = static_cast<int64_t>(cert->expira - ahora) / 86400;
  return r;
}

void register_certificado(CommandRegistry& reg) {
  // Both commands write to the database, so neither is declared solo_lectura, and both are for
  // administrators only.
  reg.add(Declaracion{"cargar_certificado_sri", Modo::Sync, Area::DocumentosElectronicos}.solo_admin(), cargar_certificado_sri);
  reg.add(Declaracion{"cambiar_ambiente_sri", Modo::Sync, Area::DocumentosElectronicos}.solo_admin(), cambiar_ambiente_sri);
}

}  // namespace pos
