procedure(headword : string);
var headwords : string;
begin
  debugprint("book: " + getfullmoviename());
  headwords := getbaseindex(getbasename());
  debugprint("headwords: " + lcase(replace(".TXT" + chr(13) + chr(10), " ", headwords)));
  if fileexistsinbase(getbasename(), headword + ".txt") = 1 then
    debugprint(getresourcestring("<" + headword + ">"))
  else
    debugprint("no entry for " + headword)
end.
