// The fixed messages that failures are shown as, in every language.
import type { Language } from "../i18n/languages";

export type ErrorMessageKey =
  | "generic"
  | "engine"
  | "backup"
  | "spotify"
  | "spotifyRateLimit"
  | "spotifyAuth"
  | "spotifyAccess"
  | "writeUnverified"
  | "nameNotUtf8"
  | "writeUnmerged"
  | "driveFull"
  | "nameReserved";

// `writeUnverified`: the playlist was written and committed, but the check
// after the commit did not pass; the user must look at the database rather
// than retry, whatever the backend's message says about a backup.
// `nameNotUtf8`: a folder or file on the chosen path has a name that is not
// valid UTF-8, so the application cannot name it again; renaming it helps.
// Its {name} is that folder's or file's name as shown.
// `writeUnmerged`: the playlist was committed into the database's log but
// not yet merged into the database file; the log must be kept.
// `driveFull`: the drive lacks the room a write needs; nothing was changed.
// `nameReserved`: the writer found the name taken at the top level of the
// database on the drive, which the page's own list may not show yet.
export const errorMessages: Readonly<Record<Language, Readonly<Record<ErrorMessageKey, string>>>> = {
  sk: {
    generic: "Operáciu sa nepodarilo dokončiť. Skontroluj vybrané súbory a skús to znova.",
    engine: "Zatvor Engine DJ, skontroluj pripojenie zdroja a skús to znova.",
    backup: "Zálohu sa nepodarilo vytvoriť alebo obnoviť. Skontroluj miesto, prístup k súboru a cieľový zdroj.",
    spotify: "Spotify playlist sa nepodarilo načítať. Skontroluj, či je odkaz správny a playlist verejný.",
    spotifyRateLimit: "Vaskel nedokázal odskrolovať a načítať všetky skladby podľa počtu v hlavičke playlistu. Skontroluj internetové pripojenie a skús to znova.",
    spotifyAuth: "Na načítanie viac ako 100 položiek je potrebné bezpečné prihlásenie do Spotify. Prihlásenie nebolo dokončené alebo nie je nastavené v tejto verzii Vaskel.",
    spotifyAccess: "Spotify sprístupní položky nad prvých 100 iba z playlistu, ktorý prihlásený používateľ vlastní alebo na ktorom spolupracuje.",
    writeUnverified: "Playlist bol zapísaný, ale záverečná kontrola databázy zlyhala. Pred ďalším použitím databázu skontroluj a ak je poškodená, obnov ju zo zálohy.",
    nameNotUtf8: "Názov „{name}“ vo vybranej ceste nie je platný text UTF-8, takže ho Vaskel nedokáže znova nájsť. Premenuj tento priečinok alebo súbor a skús to znova.",
    writeUnmerged: "Playlist bol uložený, ale ešte nie je zlúčený do databázy knižnice, lebo disk je plný alebo ju číta iný program. Nemaž súbor m.db-wal a neobnovuj zálohu. Uvoľni miesto na disku, zatvor ostatné programy a potom otvor knižnicu v Engine DJ.",
    driveFull: "Na disku s knižnicou nie je dosť voľného miesta na tento zápis. Nič sa nezmenilo. Uvoľni miesto na disku a skús to znova.",
    nameReserved: "Playlist s týmto názvom už v koreňovej úrovni knižnice na disku existuje. Zvoľ iný názov.",
  },
  en: {
    generic: "The operation could not be completed. Check the selected files and try again.",
    engine: "Close Engine DJ, check the source connection, and try again.",
    backup: "The backup could not be created or restored. Check storage space, file access, and the target source.",
    spotify: "The Spotify playlist could not be loaded. Check that the link is correct and the playlist is public.",
    spotifyRateLimit: "Vaskel could not scroll through and load every track shown by the playlist header count. Check your internet connection and try again.",
    spotifyAuth: "Secure Spotify sign-in is required to load more than 100 items. Sign-in was not completed or is not configured in this Vaskel build.",
    spotifyAccess: "Spotify only provides items beyond the first 100 for a playlist that the signed-in user owns or collaborates on.",
    writeUnverified: "The playlist was written, but the final database check failed. Check the database before using it again, and restore it from a backup if it is damaged.",
    nameNotUtf8: "The name “{name}” in the chosen path is not valid UTF-8 text, so Vaskel cannot find it again. Rename that folder or file and try again.",
    writeUnmerged: "The playlist was committed but is not yet merged into the library database, because the drive is full or another program is reading it. Do not delete the m.db-wal file or restore a backup. Free space on the drive, close other programs, then open the library in Engine DJ.",
    driveFull: "The drive holding the library does not have enough free space for this write. Nothing was changed. Free space on the drive and try again.",
    nameReserved: "A playlist with this name already exists at the top level of the library on the drive. Choose a different name.",
  },
  de: {
    generic: "Der Vorgang konnte nicht abgeschlossen werden. Ausgewählte Dateien prüfen und erneut versuchen.",
    engine: "Engine DJ schließen, die Verbindung zur Quelle prüfen und erneut versuchen.",
    backup: "Die Sicherung konnte nicht erstellt oder wiederhergestellt werden. Speicherplatz, Dateizugriff und Zielquelle prüfen.",
    spotify: "Die Spotify-Playlist konnte nicht geladen werden. Link und öffentliche Freigabe prüfen.",
    spotifyRateLimit: "Vaskel konnte nicht alle in der Playlist-Kopfzeile angegebenen Titel durch Scrollen laden. Internetverbindung prüfen und erneut versuchen.",
    spotifyAuth: "Für mehr als 100 Einträge ist eine sichere Spotify-Anmeldung erforderlich. Die Anmeldung wurde nicht abgeschlossen oder ist in diesem Vaskel-Build nicht eingerichtet.",
    spotifyAccess: "Spotify stellt Einträge nach den ersten 100 nur für Playlists bereit, die dem angemeldeten Benutzer gehören oder an denen er mitarbeitet.",
    writeUnverified: "Die Playlist wurde geschrieben, aber die abschließende Datenbankprüfung ist fehlgeschlagen. Datenbank vor der weiteren Verwendung prüfen und bei einem Schaden aus einer Sicherung wiederherstellen.",
    nameNotUtf8: "Der Name „{name}“ im gewählten Pfad ist kein gültiger UTF-8-Text, daher kann Vaskel ihn nicht wiederfinden. Diesen Ordner oder diese Datei umbenennen und erneut versuchen.",
    writeUnmerged: "Die Playlist wurde gespeichert, ist aber noch nicht in die Bibliotheksdatenbank übernommen, weil das Laufwerk voll ist oder ein anderes Programm sie liest. Die Datei m.db-wal nicht löschen und keine Sicherung wiederherstellen. Platz auf dem Laufwerk freigeben, andere Programme schließen und dann die Bibliothek in Engine DJ öffnen.",
    driveFull: "Auf dem Laufwerk der Bibliothek ist nicht genug Platz für diesen Schreibvorgang. Es wurde nichts geändert. Platz auf dem Laufwerk freigeben und erneut versuchen.",
    nameReserved: "In der Bibliothek auf dem Laufwerk gibt es auf der obersten Ebene bereits eine Playlist mit diesem Namen. Einen anderen Namen wählen.",
  },
  fr: {
    generic: "Impossible de terminer l’opération. Vérifiez les fichiers sélectionnés et réessayez.",
    engine: "Fermez Engine DJ, vérifiez la connexion de la source et réessayez.",
    backup: "Impossible de créer ou de restaurer la sauvegarde. Vérifiez l’espace disponible, l’accès au fichier et la source cible.",
    spotify: "Impossible de charger la liste Spotify. Vérifiez le lien et assurez-vous que la liste est publique.",
    spotifyRateLimit: "Vaskel n’a pas pu faire défiler et charger tous les titres indiqués dans l’en-tête de la playlist. Vérifiez la connexion Internet et réessayez.",
    spotifyAuth: "Une connexion sécurisée à Spotify est nécessaire pour charger plus de 100 éléments. La connexion n’a pas abouti ou n’est pas configurée dans cette version de Vaskel.",
    spotifyAccess: "Spotify ne fournit les éléments au-delà des 100 premiers que pour une liste appartenant à l’utilisateur connecté ou à laquelle il collabore.",
    writeUnverified: "La playlist a été écrite, mais la vérification finale de la base de données a échoué. Vérifiez la base de données avant de la réutiliser et restaurez-la à partir d’une sauvegarde si elle est endommagée.",
    nameNotUtf8: "Le nom « {name} » du chemin choisi n’est pas un texte UTF-8 valide : Vaskel ne peut pas le retrouver. Renommez ce dossier ou ce fichier et réessayez.",
    writeUnmerged: "La playlist a été enregistrée, mais elle n’est pas encore intégrée à la base de données de la bibliothèque, car le disque est plein ou un autre programme la lit. Ne supprimez pas le fichier m.db-wal et ne restaurez pas de sauvegarde. Libérez de l’espace sur le disque, fermez les autres programmes, puis ouvrez la bibliothèque dans Engine DJ.",
    driveFull: "Le disque de la bibliothèque n’a pas assez d’espace libre pour cette écriture. Rien n’a été modifié. Libérez de l’espace sur le disque et réessayez.",
    nameReserved: "Une playlist portant ce nom existe déjà au premier niveau de la bibliothèque du disque. Choisissez un autre nom.",
  },
  it: {
    generic: "Impossibile completare l’operazione. Controlla i file selezionati e riprova.",
    engine: "Chiudi Engine DJ, controlla il collegamento dell’origine e riprova.",
    backup: "Impossibile creare o ripristinare il backup. Controlla spazio, accesso al file e origine di destinazione.",
    spotify: "Impossibile caricare la playlist Spotify. Controlla il link e verifica che la playlist sia pubblica.",
    spotifyRateLimit: "Vaskel non è riuscito a scorrere e caricare tutti i brani indicati nell’intestazione della playlist. Controlla la connessione Internet e riprova.",
    spotifyAuth: "Per caricare più di 100 elementi è necessario l’accesso sicuro a Spotify. L’accesso non è stato completato o non è configurato in questa versione di Vaskel.",
    spotifyAccess: "Spotify fornisce gli elementi oltre i primi 100 solo per una playlist di proprietà dell’utente collegato o a cui collabora.",
    writeUnverified: "La playlist è stata scritta, ma la verifica finale del database non è riuscita. Controlla il database prima di usarlo di nuovo e, se è danneggiato, ripristinalo da un backup.",
    nameNotUtf8: "Il nome «{name}» nel percorso scelto non è un testo UTF-8 valido, quindi Vaskel non riesce a ritrovarlo. Rinomina quella cartella o quel file e riprova.",
    writeUnmerged: "La playlist è stata salvata, ma non è ancora unita al database della libreria, perché il disco è pieno o un altro programma lo sta leggendo. Non eliminare il file m.db-wal e non ripristinare un backup. Libera spazio sul disco, chiudi gli altri programmi e poi apri la libreria in Engine DJ.",
    driveFull: "Il disco della libreria non ha abbastanza spazio libero per questa scrittura. Non è stato modificato nulla. Libera spazio sul disco e riprova.",
    nameReserved: "Al livello principale della libreria sul disco esiste già una playlist con questo nome. Scegli un altro nome.",
  },
  es: {
    generic: "No se pudo completar la operación. Comprueba los archivos seleccionados e inténtalo de nuevo.",
    engine: "Cierra Engine DJ, comprueba la conexión del origen e inténtalo de nuevo.",
    backup: "No se pudo crear o restaurar la copia. Comprueba el espacio, el acceso al archivo y el origen de destino.",
    spotify: "No se pudo cargar la playlist de Spotify. Comprueba el enlace y que la playlist sea pública.",
    spotifyRateLimit: "Vaskel no pudo recorrer y cargar todas las pistas indicadas en el encabezado de la playlist. Comprueba la conexión a Internet e inténtalo de nuevo.",
    spotifyAuth: "Para cargar más de 100 elementos se requiere el inicio de sesión seguro de Spotify. No se completó o no está configurado en esta versión de Vaskel.",
    spotifyAccess: "Spotify solo proporciona los elementos posteriores a los primeros 100 de una playlist que el usuario conectado posee o en la que colabora.",
    writeUnverified: "La playlist se escribió, pero la comprobación final de la base de datos falló. Comprueba la base de datos antes de volver a usarla y, si está dañada, restáurala desde una copia.",
    nameNotUtf8: "El nombre «{name}» de la ruta elegida no es un texto UTF-8 válido, así que Vaskel no puede volver a encontrarlo. Cambia el nombre de esa carpeta o archivo e inténtalo de nuevo.",
    writeUnmerged: "La playlist se guardó, pero aún no se ha integrado en la base de datos de la biblioteca, porque la unidad está llena u otro programa la está leyendo. No borres el archivo m.db-wal ni restaures una copia. Libera espacio en la unidad, cierra los demás programas y abre la biblioteca en Engine DJ.",
    driveFull: "La unidad de la biblioteca no tiene espacio libre suficiente para esta escritura. No se ha cambiado nada. Libera espacio en la unidad e inténtalo de nuevo.",
    nameReserved: "Ya existe una playlist con este nombre en el nivel superior de la biblioteca de la unidad. Elige otro nombre.",
  },
  pl: {
    generic: "Nie udało się zakończyć operacji. Sprawdź wybrane pliki i spróbuj ponownie.",
    engine: "Zamknij Engine DJ, sprawdź połączenie źródła i spróbuj ponownie.",
    backup: "Nie udało się utworzyć lub przywrócić kopii. Sprawdź miejsce, dostęp do pliku i źródło docelowe.",
    spotify: "Nie udało się wczytać playlisty Spotify. Sprawdź link i upewnij się, że playlista jest publiczna.",
    spotifyRateLimit: "Vaskel nie zdołał przewinąć i wczytać wszystkich utworów wskazanych w nagłówku playlisty. Sprawdź połączenie z Internetem i spróbuj ponownie.",
    spotifyAuth: "Do wczytania ponad 100 pozycji wymagane jest bezpieczne logowanie do Spotify. Logowanie nie zostało ukończone lub nie jest skonfigurowane w tej wersji Vaskel.",
    spotifyAccess: "Spotify udostępnia pozycje powyżej pierwszych 100 tylko z playlisty należącej do zalogowanego użytkownika lub współtworzonej przez niego.",
    writeUnverified: "Playlista została zapisana, ale końcowa kontrola bazy danych nie powiodła się. Sprawdź bazę danych przed ponownym użyciem, a jeśli jest uszkodzona, przywróć ją z kopii zapasowej.",
    nameNotUtf8: "Nazwa „{name}” w wybranej ścieżce nie jest poprawnym tekstem UTF-8, więc Vaskel nie może jej ponownie odnaleźć. Zmień nazwę tego folderu lub pliku i spróbuj ponownie.",
    writeUnmerged: "Playlista została zapisana, ale nie jest jeszcze scalona z bazą danych biblioteki, ponieważ dysk jest pełny albo inny program ją odczytuje. Nie usuwaj pliku m.db-wal i nie przywracaj kopii zapasowej. Zwolnij miejsce na dysku, zamknij inne programy, a potem otwórz bibliotekę w Engine DJ.",
    driveFull: "Na dysku z biblioteką brakuje wolnego miejsca na ten zapis. Nic nie zostało zmienione. Zwolnij miejsce na dysku i spróbuj ponownie.",
    nameReserved: "Playlista o tej nazwie już istnieje na najwyższym poziomie biblioteki na dysku. Wybierz inną nazwę.",
  },
  cs: {
    generic: "Operaci se nepodařilo dokončit. Zkontroluj vybrané soubory a zkus to znovu.",
    engine: "Zavři Engine DJ, zkontroluj připojení zdroje a zkus to znovu.",
    backup: "Zálohu se nepodařilo vytvořit nebo obnovit. Zkontroluj místo, přístup k souboru a cílový zdroj.",
    spotify: "Playlist Spotify se nepodařilo načíst. Zkontroluj odkaz a veřejnou dostupnost playlistu.",
    spotifyRateLimit: "Vaskel nedokázal projít a načíst všechny skladby uvedené v záhlaví playlistu. Zkontroluj připojení k internetu a zkus to znovu.",
    spotifyAuth: "Pro načtení více než 100 položek je nutné bezpečné přihlášení ke Spotify. Přihlášení nebylo dokončeno nebo není v této verzi Vaskel nastavené.",
    spotifyAccess: "Spotify zpřístupní položky nad prvních 100 pouze z playlistu, který přihlášený uživatel vlastní nebo na kterém spolupracuje.",
    writeUnverified: "Playlist byl zapsán, ale závěrečná kontrola databáze selhala. Před dalším použitím databázi zkontroluj, a pokud je poškozená, obnov ji ze zálohy.",
    nameNotUtf8: "Název „{name}“ ve vybrané cestě není platný text UTF-8, takže ho Vaskel nedokáže znovu najít. Přejmenuj tuto složku nebo soubor a zkus to znovu.",
    writeUnmerged: "Playlist byl uložen, ale ještě není sloučen do databáze knihovny, protože disk je plný nebo ji čte jiný program. Nemaž soubor m.db-wal a neobnovuj zálohu. Uvolni místo na disku, zavři ostatní programy a pak otevři knihovnu v Engine DJ.",
    driveFull: "Na disku s knihovnou není dost volného místa pro tento zápis. Nic se nezměnilo. Uvolni místo na disku a zkus to znovu.",
    nameReserved: "Playlist s tímto názvem už v kořenové úrovni knihovny na disku existuje. Zvol jiný název.",
  },
  hu: {
    generic: "A művelet nem fejezhető be. Ellenőrizd a kiválasztott fájlokat, majd próbáld újra.",
    engine: "Zárd be az Engine DJ alkalmazást, ellenőrizd a forrás csatlakozását, majd próbáld újra.",
    backup: "A mentés nem hozható létre vagy nem állítható vissza. Ellenőrizd a helyet, a fájlhozzáférést és a célforrást.",
    spotify: "A Spotify-lista nem tölthető be. Ellenőrizd a hivatkozást és azt, hogy a lista nyilvános-e.",
    spotifyRateLimit: "A Vaskel nem tudta végiggörgetni és betölteni a fejlécben jelzett összes számot. Ellenőrizd az internetkapcsolatot, majd próbáld újra.",
    spotifyAuth: "100-nál több elem betöltéséhez biztonságos Spotify-bejelentkezés szükséges. A bejelentkezés nem fejeződött be, vagy nincs beállítva ebben a Vaskel-verzióban.",
    spotifyAccess: "A Spotify az első 100 utáni elemeket csak olyan listából adja át, amely a bejelentkezett felhasználó tulajdona, vagy amelyben közreműködik.",
    writeUnverified: "A lejátszási lista létrejött, de az adatbázis záró ellenőrzése sikertelen volt. Használat előtt ellenőrizd az adatbázist, és ha sérült, állítsd vissza egy mentésből.",
    nameNotUtf8: "A kiválasztott útvonalban szereplő „{name}” név nem érvényes UTF-8 szöveg, ezért a Vaskel nem találja meg újra. Nevezd át azt a mappát vagy fájlt, és próbáld újra.",
    writeUnmerged: "A lejátszási lista mentése megtörtént, de még nincs beolvasztva a könyvtár adatbázisába, mert a meghajtó megtelt, vagy egy másik program olvassa. Ne töröld az m.db-wal fájlt, és ne állíts vissza mentést. Szabadíts fel helyet a meghajtón, zárd be a többi programot, majd nyisd meg a könyvtárat az Engine DJ alkalmazásban.",
    driveFull: "A könyvtárat tartalmazó meghajtón nincs elég szabad hely ehhez az íráshoz. Semmi sem változott. Szabadíts fel helyet a meghajtón, majd próbáld újra.",
    nameReserved: "Ilyen nevű lejátszási lista már létezik a meghajtón lévő könyvtár legfelső szintjén. Válassz másik nevet.",
  },
};
