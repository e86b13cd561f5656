# bash completion for facet: the options (from facet --help), shot names after --shot (from
# facet --list-shots of the drawing on the line), scripts after -S, files elsewhere.
_facet()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local valued='@(--shot|-o|--output|--size|--turntable|--frame|--jobs|--fit|--background|--count|--task|-S)'
    case $prev in
    --shot)
        local i drawing=
        for ((i = 1; i < COMP_CWORD; i++)); do
            case ${COMP_WORDS[i]} in
            -*) ;;
            *) [[ ${COMP_WORDS[i-1]} == $valued ]] || drawing=${COMP_WORDS[i]} ;;
            esac
        done
        [ -n "$drawing" ] || return
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" --list-shots "$drawing" 2>/dev/null | cut -d' ' -f1)" -- "$cur"))
        return ;;
    -S)
        COMPREPLY=($(compgen -f -X '!*.fsc' -- "$cur") $(compgen -d -- "$cur"))
        return ;;
    -o|--output)
        COMPREPLY=($(compgen -f -- "$cur"))
        return ;;
    --size|--turntable|--frame|--jobs|--fit|--background|--count|--task)
        return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" --help 2>/dev/null | grep -o -e '--[a-z][a-z-]*' | sort -u) -B -R -S -h" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -o bashdefault -F _facet facet
