' Looks up the word the lookup server sent and shows it on the entry page.
' _Info is the lookup text: the word, then the mark-up the server appends.
procedure(_Info : string);
var key : string;
var meaning : string;
var i : integer;
begin
  i := pos("<", _Info);
  if i > 0 then key := trim(left(_Info, i - 1)) else key := trim(_Info);
  key := lcase(key);
  case key of
    "book": meaning := "a set of written pages bound together";
    "cast": meaning := "the members that play in a movie";
    "score": meaning := "the timeline of a movie";
  else
    meaning := "(not in this dictionary)";
  end;
  Headword.Caption := key;
  Headword.Visible := 1;
  Meaning.Caption := meaning;
  Meaning.Flash(3);
  lookups := lookups + 1;
  goto("entry");
  debugprint("lookup " + str(lookups) + ": " + Headword.Caption);
  debugprint(Meaning.Caption);
  debugprint("now on frame " + str(thisframe()))
end.
